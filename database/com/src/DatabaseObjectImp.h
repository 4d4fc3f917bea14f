// DatabaseObject: a read-only view of one object record of the process's mapped database. It
// holds nothing but the record's address, never changes and takes no lock. To another process
// it travels by value (RecordMarshal).
#pragma once

#include "CKavrel7.h"
#include "CKavrelDatabase7.h"
#include "RecordMarshal.h"
#include "RecordTexts.h"

#include "vod/VodReader.h"

#include <atlcom.h>

namespace dbo {

class ATL_NO_VTABLE DatabaseObjectImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<DatabaseObjectImp, &CLSID_DatabaseObject>,
      public ATL::IDispatchImpl<IKV_DatabaseObject, &IID_IKV_DatabaseObject, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_DatabaseObject>,
      public RecordMarshal<DatabaseObjectImp> {
public:
    BEGIN_COM_MAP(DatabaseObjectImp)
        COM_INTERFACE_ENTRY(IKV_DatabaseObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IMarshal)
    END_COM_MAP()

    // A new object for a record of the mapped database.
    static ATL::CComPtr<IKV_DatabaseObject> create(vod::Record record);
    // A new object per record, as VT_DISPATCH elements of a new array.
    static SAFEARRAY* createArray(const std::vector<vod::Record>& records);

    // What the object travels as.
    RecordTexts recordTexts() const;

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
    // Runs `read(base)` with the mapping's base and reports failures with this class's CLSID.
    template <class Read>
    HRESULT read(Read&& body) noexcept;

    vod::Record m_record = nullptr;
};

} // namespace dbo
