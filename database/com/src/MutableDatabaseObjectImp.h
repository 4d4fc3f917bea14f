// MutableDatabaseObject ("CKavrelDatabase7.MutableDatabaseObject"): a database object held in
// memory, filled by its client and readable as any database object. It only grows: a property
// or reference can be replaced, nothing removed. The object's lock guards its state for the
// whole of every operation.
#pragma once

#include "CKavrel7.h"
#include "CKavrelDatabase7.h"

#include <kcl/MultiDispatch.h>

#include <atlcom.h>

#include <map>
#include <string>
#include <vector>

namespace dbo {

// Holds one database object as a uid and three maps keyed by name: texts, single objects and lists
// of objects. The IKV_MutableDatabaseObject methods are the filling side and the
// IKV_DatabaseObject methods the reading side of the same four members, so one instance can be
// handed to code that knows only the reading interface. Operations are meant to run through
// locked(), which holds the lock around the body and turns its failure into an HRESULT. The
// private look-ups reference() and collection() are for use inside such a body.
class ATL_NO_VTABLE MutableDatabaseObjectImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<MutableDatabaseObjectImp, &CLSID_MutableDatabaseObject>,
      public CKavrel::CMultiDispatch<MutableDatabaseObjectImp, IKV_MutableDatabaseObject, IKV_DatabaseObject>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MutableDatabaseObject, &IID_IKV_DatabaseObject> {
public:
    // With the "Free" model the object lives in the multithreaded apartment, so calls can arrive
    // on several threads at once. That is why the class uses CComMultiThreadModel and needs a
    // lock.
    static constexpr ATL::ClassRegistration registration{
        .description = L"MutableDatabaseObject Class",
        .progId = L"CKavrelDatabase7.MutableDatabaseObject.1",
        .versionIndependentProgId = L"CKavrelDatabase7.MutableDatabaseObject",
        .threadingModel = L"Free",
        .appIdValue = true};

    // IDispatch is a base of both interfaces, so a plain entry for it would be an ambiguous cast;
    // the two-argument entry picks the IKV_MutableDatabaseObject branch.
    BEGIN_COM_MAP(MutableDatabaseObjectImp)
        COM_INTERFACE_ENTRY(IKV_MutableDatabaseObject)
        COM_INTERFACE_ENTRY(IKV_DatabaseObject)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_MutableDatabaseObject)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(MutableDatabaseObjectImp)
        MULTI_DISPATCH_ENTRY(IKV_MutableDatabaseObject, IID_IKV_MutableDatabaseObject, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DatabaseObject, IID_IKV_DatabaseObject, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    // IKV_MutableDatabaseObject
    STDMETHODIMP SetUid(BSTR uid) override;
    STDMETHODIMP SetProperty(BSTR name, BSTR value) override;
    STDMETHODIMP SetReference(BSTR name, IKV_DatabaseObject* object) override;
    STDMETHODIMP AddCollection(BSTR name) override;
    STDMETHODIMP AddToCollection(BSTR name, IKV_DatabaseObject* object) override;

    // IKV_DatabaseObject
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
    using Object = ATL::CComPtr<IKV_DatabaseObject>;

    // Runs `body` under the object's lock; failures carry the IID of the operation's interface.
    template <class Body>
    HRESULT locked(const IID& iid, Body&& body) noexcept;

    // Returns a reference into the map, not a copy: use it only while the lock is held, since
    // another thread may replace the entry afterwards.
    const Object& reference(const std::wstring& name) const;
    const std::vector<Object>& collection(const std::wstring& name) const;

    // Keys compare exactly, case included, and iteration follows the order of the names, not the
    // order in which they were set.
    std::map<std::wstring, std::wstring> m_properties;
    // Each CComPtr owns a count on its object, so a referenced object stays alive while its entry
    // does.
    std::map<std::wstring, Object> m_references;
    // A name with an empty vector is a collection without members, which differs from a name that
    // is not there.
    std::map<std::wstring, std::vector<Object>> m_collections;
    std::wstring m_uid;
};

} // namespace dbo
