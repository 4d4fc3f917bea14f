// DatabaseObjectCopy: a database object that travelled by value from another process, answering
// from its record's texts as the sender's object does. The objects it hands out (referenced,
// collection members, connector features) are this process's database objects of those uids.
// It never changes and takes no lock; it travels on by value as the sender's object did.
#pragma once

#include "CKavrel7.h"
#include "CKavrelDatabase7.h"
#include "RecordMarshal.h"
#include "RecordTexts.h"

#include <atlcom.h>

namespace dbo {

class ATL_NO_VTABLE DatabaseObjectCopyImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_DatabaseObject, &IID_IKV_DatabaseObject, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_DatabaseObject>,
      public RecordMarshal<DatabaseObjectCopyImp> {
public:
    BEGIN_COM_MAP(DatabaseObjectCopyImp)
        COM_INTERFACE_ENTRY(IKV_DatabaseObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IMarshal)
    END_COM_MAP()

    static ATL::CComPtr<IKV_DatabaseObject> create(RecordTexts texts);

    const RecordTexts& recordTexts() const { return m_texts; }

    STDMETHODIMP get_Uid(BSTR* uid) override;
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override;
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* present) override;
    STDMETHODIMP GetReference(BSTR name, BSTR* uid) override;
    STDMETHODIMP GetReferencedObject(BSTR name, IKV_DatabaseObject** object) override;
    STDMETHODIMP GetReferences(SAFEARRAY** pairs) override;
    STDMETHODIMP HasReference(BSTR name, VARIANT_BOOL* present) override;
    STDMETHODIMP GetCollection(BSTR name, SAFEARRAY** uids) override;
    STDMETHODIMP GetCollectionObjects(BSTR name, SAFEARRAY** objects) override;
    STDMETHODIMP GetCollectionNames(SAFEARRAY** names) override;
    STDMETHODIMP HasCollection(BSTR name, VARIANT_BOOL* present) override;
    STDMETHODIMP GetConnectorFeatures(BSTR collection, BSTR connectorName, SAFEARRAY** features) override;

private:
    RecordTexts m_texts;
};

// The unmarshaller of the packets (CLSID_DatabaseObjectCopy, registered with the library): it
// reads a packet and answers with a new copy.
class ATL_NO_VTABLE DatabaseObjectUnmarshalImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<DatabaseObjectUnmarshalImp, &CLSID_DatabaseObjectCopy>,
      public IMarshal {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"DatabaseObjectCopy Class",
                                                         .threadingModel = L"Both"};

    BEGIN_COM_MAP(DatabaseObjectUnmarshalImp)
        COM_INTERFACE_ENTRY(IMarshal)
    END_COM_MAP()

    // A copy read from the stream; null with the failure for a malformed packet.
    static HRESULT unmarshal(IStream* stream, REFIID iid, void** object) noexcept;

    STDMETHODIMP GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnmarshalInterface(IStream* stream, REFIID iid, void** object) override
    {
        return unmarshal(stream, iid, object);
    }
    STDMETHODIMP ReleaseMarshalData(IStream* stream) override;
    STDMETHODIMP DisconnectObject(DWORD) override { return S_OK; }
};

} // namespace dbo
