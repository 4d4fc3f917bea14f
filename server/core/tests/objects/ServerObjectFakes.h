// Stand-ins for what the property, feature and component tests need from outside their code:
// a project that counts its weak references, a chip-database object, and feature classes.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"
#include "features/ProjectObjectImp.h"

#include <atlcom.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace servertest {

// Answers its names through IDispatch only, as the objects whose interfaces the server reaches
// by name do: each name is a method without arguments.
class ATL_NO_VTABLE NamedMethods : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
protected:
    using Method = std::function<_variant_t()>;
    // Meant for a derived class's constructor, as FakeProject does, so that the names exist before
    // a caller can ask for them. There is no lock around the list, so adding methods while other
    // threads look names up would be a race.
    void define(const wchar_t* name, Method method);
    // Resolves a single name, ignoring case, and writes ids only on success. A class that defines
    // no methods, such as FakeDatabaseObject or FakeTransaction, answers DISP_E_UNKNOWNNAME to
    // every name.
    HRESULT idsOfNames(LPOLESTR* names, UINT count, DISPID* ids);
    // Takes an id obtained from idsOfNames on the same object; result may be null.
    HRESULT invoke(DISPID id, VARIANT* result);

private:
    // The index plus one is the id given to callers, so removing or reordering entries would make
    // ids already handed out call another method.
    std::vector<std::pair<std::wstring, Method>> m_methods;
};

// The project: counts AddWeakReference and RemoveWeakReference; "WeakReferences" reads the count
// (also by name, for scripts); the rest of the project is not implemented.
class ATL_NO_VTABLE FakeProject : public NamedMethods, public IKV_Project {
public:
    // ATL answers a request for IUnknown with the first entry, so that entry has to be a plain
    // interface entry. NamedMethods is not listed because it is a C++ base and no COM interface.
    BEGIN_COM_MAP(FakeProject)
        COM_INTERFACE_ENTRY(IKV_Project)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    FakeProject();
    static IKV_ProjectPtr create();
    // Casts without a check, so the pointer must come from create(). The reference does not keep
    // the project alive; the caller's smart pointer must.
    static FakeProject& of(IKV_Project* project);

    // Additions minus removals. Zero can mean that nothing was added or that everything was
    // removed again; removals() tells the two apart.
    long weakReferences() const { return m_weak; }
    // Counts calls and does not go down again: after one addition and one removal weakReferences()
    // is 0 and this is 1.
    long removals() const { return m_removals; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    // Fits GetTypeInfoCount, which reports zero: a caller that asks for the count first has no
    // reason to come here.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override;

    STDMETHODIMP AddWeakReference() override;
    STDMETHODIMP RemoveWeakReference() override;
    // This and the other E_NOTIMPL methods leave their out parameters untouched, so a caller must
    // initialise its variables and check the result before using them.
    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent*) override { return E_NOTIMPL; }
    STDMETHODIMP GetElectronicComponent(BSTR, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponents(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Connect() override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
    STDMETHODIMP Save(SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP CreateObject(BSTR, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceUid(BSTR*) override { return E_NOTIMPL; }

private:
    // Atomic because references may be added and removed from several threads. The two counters
    // are updated one after the other, so a reader on another thread can briefly see one changed
    // without the other.
    std::atomic<long> m_weak{0};
    std::atomic<long> m_removals{0};
};

// A chip-database object: GetProperties and GetReferences return the given texts as arrays.
class ATL_NO_VTABLE FakeDatabaseObject : public NamedMethods, public IKV_DatabaseObject {
    // Both lists are private, are filled by create() and do not change afterwards, so repeated
    // calls return equal arrays.
    std::vector<std::wstring> m_properties;
    std::vector<std::wstring> m_references;

public:
    BEGIN_COM_MAP(FakeDatabaseObject)
        COM_INTERFACE_ENTRY(IKV_DatabaseObject)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static IKV_DatabaseObjectPtr create(std::vector<std::wstring> properties, std::vector<std::wstring> references);

    // The empty uid.
    STDMETHODIMP get_Uid(BSTR* uid) override
    {
        *uid = SysAllocString(L"");
        return S_OK;
    }
    // Lookups of a single property or reference are not answered; code that uses this object has
    // to read the complete arrays from GetProperties and GetReferences.
    STDMETHODIMP GetProperty(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override;
    STDMETHODIMP HasProperty(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReference(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferencedObject(BSTR, IKV_DatabaseObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferences(SAFEARRAY** pairs) override;
    STDMETHODIMP HasReference(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The collection getters can stay unimplemented as long as the caller asks HasCollection
    // first, which reports that there is none.
    STDMETHODIMP GetCollection(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionObjects(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionNames(SAFEARRAY**) override { return E_NOTIMPL; }
    // No collections: an electronic component made of it gets no features from the database.
    STDMETHODIMP HasCollection(BSTR, VARIANT_BOOL* present) override
    {
        *present = VARIANT_FALSE;
        // Success with a false answer is different from E_NOTIMPL: the caller learns that the
        // collection is absent and need not treat the call as failed.
        return S_OK;
    }
    STDMETHODIMP GetConnectorFeatures(BSTR, BSTR, SAFEARRAY**) override { return E_NOTIMPL; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override;
};

// A transaction: only passed along to the features that join it; it does nothing itself.
class ATL_NO_VTABLE FakeTransaction : public NamedMethods, public IKV_Transaction {
public:
    // The object can be passed wherever an IKV_Transaction or a plain IDispatch is wanted, which
    // is enough for a feature to join it and for a test to recognise it by its pointer.
    BEGIN_COM_MAP(FakeTransaction)
        COM_INTERFACE_ENTRY(IKV_Transaction)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static IKV_TransactionPtr create();

    // Code that tries to close, cancel or wait for this transaction gets a failure, so it suits
    // only tests that stop at joining.
    STDMETHODIMP Close() override { return E_NOTIMPL; }
    STDMETHODIMP CloseWithError() override { return E_NOTIMPL; }
    STDMETHODIMP Cancel() override { return E_NOTIMPL; }
    STDMETHODIMP WaitForCompletion() override { return E_NOTIMPL; }
    STDMETHODIMP GetName(long, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNestedTransaction(double, IKV_Transaction**) override { return E_NOTIMPL; }
    STDMETHODIMP IsSameTransaction(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Progress(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Progress(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Name(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Status(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DisableCloseOnError() override { return E_NOTIMPL; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override;
};

// A feature that connects at once and is a resource: it records the transactions it joins and
// refuses them once told to.
class ATL_NO_VTABLE FakeFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FakeFeature, CKavrel::FeatureImp, IKV_Resource>,
      public CKavrel::FeatureErrorInfo,
      public Debug::DbgRefCounter {
public:
    // The IKV_Resource entry is what makes QueryInterface succeed for that interface. Without it
    // the feature would still compile with JoinTransaction, but could not be found as a resource
    // through COM.
    BEGIN_COM_MAP(FakeFeature)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FakeFeature)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    // A feature with this uid and these (name, value) properties.
    static IKV_ElectronicComponentFeaturePtr create(const wchar_t* uid,
                                                    const std::vector<std::pair<std::wstring, std::wstring>>& properties = {});
    // Casts without a check. FakeConnector and BareFeature are handed out under the same interface
    // type, so only a pointer made by FakeFeature::create may be passed.
    static FakeFeature& of(IKV_ElectronicComponentFeature* feature);

    // Only switches the connected state on, and Disconnect switches it off; nothing is opened that
    // could fail or take time.
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    // Loading and saving succeed without doing anything, so neither call changes the properties
    // given to create().
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    // Adds the transaction to joined and returns S_OK, or returns E_ACCESSDENIED while refuseJoin
    // is set.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // In the order of joining, with an entry for each call, so joining the same transaction twice
    // shows twice. The pointers are not counted references: compare them, but do not call through
    // them unless the test still holds the transaction.
    std::vector<IKV_Transaction*> joined;
    // Set by a test through of(). It affects later calls only; transactions joined before stay in
    // the list.
    bool refuseJoin = false;
};

// A connector feature: also answers IKV_Connector, and is no resource.
class ATL_NO_VTABLE FakeConnector : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public CKavrel::CMultiDispatch<FakeConnector, CKavrel::FeatureImp, IKV_Connector>,
                                    public CKavrel::FeatureErrorInfo,
                                    public Debug::DbgRefCounter {
public:
    // Leaves out IKV_Resource, so QueryInterface for it finds no entry here, while IKV_Connector
    // is answered.
    BEGIN_COM_MAP(FakeConnector)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Connector)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FakeConnector)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    static IKV_ElectronicComponentFeaturePtr create(const wchar_t* uid,
                                                    const std::vector<std::pair<std::wstring, std::wstring>>& properties = {});

    // Unlike FakeFeature, this reports success without calling setConnected, so connecting does
    // not by itself mark the connector as connected.
    STDMETHODIMP Connect() override { return S_OK; }
    STDMETHODIMP Disconnect() override { return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP get_BusId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BusId(BSTR) override { return E_NOTIMPL; }
    // The searches for connected partners are not implemented, so this class can stand for a
    // connector but not for a wired-up pair.
    STDMETHODIMP GetConnectedConnectors(VARIANT_BOOL, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectedFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectedFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
};

// A feature with neither properties nor disposal: only a uid and a project link.
class ATL_NO_VTABLE BareFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<BareFeature, CKavrel::ProjectObjectImp, IKV_ElectronicComponentFeature> {
public:
    // There is no entry for a properties interface, so callers have to cope with a feature that
    // lacks one. COM_INTERFACE_ENTRY2 names the base through which IDispatch is reached, which is
    // needed when several bases derive from it and a plain cast would be ambiguous.
    BEGIN_COM_MAP(BareFeature)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponentFeature)
        COM_INTERFACE_ENTRY(IKV_ProjectObject)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponentFeature)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(BareFeature)
        MULTI_DISPATCH_ENTRY(IKV_ElectronicComponentFeature, IID_IKV_ElectronicComponentFeature, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static IKV_ElectronicComponentFeaturePtr create(const wchar_t* uid);

    STDMETHODIMP LoadFromDatabaseObject(IKV_DatabaseObject*) override { return E_NOTIMPL; }
    // Succeeds without recording anything: IsConnected answers false even after this call.
    STDMETHODIMP Connect() override { return S_OK; }
    STDMETHODIMP Disconnect() override { return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP get_Uid(BSTR* uid) override;
    // Keeps its own copy of the text, so the caller remains responsible for the string it passed.
    STDMETHODIMP put_Uid(BSTR uid) override;
    STDMETHODIMP IsConnected(VARIANT_BOOL* connected) override;
    // Takes a counted reference and gives up the one held before; passing null only gives it up.
    STDMETHODIMP putref_ElectronicComponent(IKV_ElectronicComponent* component) override;
    STDMETHODIMP get_ElectronicComponent(IKV_ElectronicComponent** component) override;

private:
    _bstr_t m_uid;
    // A counted reference: the component stays alive for as long as it is set here, so a test that
    // expects the component to go away must clear it or release the feature first.
    IKV_ElectronicComponentPtr m_component;
};

// Adds the feature to the component through IKV_ElectronicComponentAccessor; its HRESULT.
HRESULT addFeature(IKV_ElectronicComponent* component, IKV_ElectronicComponentFeature* feature);

} // namespace servertest
