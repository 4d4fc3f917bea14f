// A project of the test's own in process: components whose features are dump dispatchers (or
// not), connected or not, named through their properties; each dispatcher records its listeners,
// can refuse the next subscription, and delivers blocks to its listeners when the test says so.
#pragma once

#include "CKavrel7.h"
#include "UnusedCoreParts.h"

#include <atlcom.h>

#include <string>
#include <tuple>
#include <vector>

namespace dumptest {

#define KV_NOT_USED(signature) STDMETHODIMP signature override { return E_NOTIMPL; }

// The name/value pairs of one "Name" property.
SAFEARRAY* namePairs(const std::wstring& name);

class ATL_NO_VTABLE FakeFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_ElectronicComponentFeature, &IID_IKV_ElectronicComponentFeature, &LIBID_CKavrel7>,
      public ATL::IDispatchImpl<IKV_DumpDispatcher, &IID_IKV_DumpDispatcher, &LIBID_CKavrel7>,
      public kvtest::UnusedProperties,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_DumpDispatcher> {
public:
    BEGIN_COM_MAP(FakeFeature)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponentFeature)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY(IKV_DumpDispatcher)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponentFeature)
    END_COM_MAP()

    static ATL::CComPtr<FakeFeature> create(const std::wstring& name, bool dispatcher, bool connected);

    // Calls every listener's OnDump with the bytes; the listeners' answers.
    std::vector<HRESULT> deliver(long direction, double time, const std::vector<unsigned char>& bytes);
    size_t listenerCount() const { return listeners.size(); }

    std::wstring name;
    bool connected = true;
    // The next AddDumpListener fails with this (and its error text) when set.
    HRESULT refuseNextAdd = S_OK;
    std::vector<ATL::CComPtr<IKV_DumpListener>> listeners;
    std::vector<ATL::CComPtr<IKV_DumpListener>> everHeard;

    // IKV_ElectronicComponentFeature
    KV_NOT_USED(Connect())
    KV_NOT_USED(Disconnect())
    KV_NOT_USED(LoadFromProperties())
    KV_NOT_USED(SaveToProperties())
    KV_NOT_USED(get_Uid(BSTR*))
    KV_NOT_USED(put_Uid(BSTR))
    STDMETHODIMP IsConnected(VARIANT_BOOL* answer) override;
    KV_NOT_USED(putref_ElectronicComponent(IKV_ElectronicComponent*))
    KV_NOT_USED(get_ElectronicComponent(IKV_ElectronicComponent**))
    // IKV_DumpDispatcher
    STDMETHODIMP AddDumpListener(IKV_DumpListener* listener) override;
    STDMETHODIMP RemoveDumpListener(IKV_DumpListener* listener) override;
    KV_NOT_USED(Dump(long, SAFEARRAY*))
    // IKV_Properties
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override;
};

// A feature that is no dump dispatcher.
class ATL_NO_VTABLE FakePlainFeature : public FakeFeature {
public:
    BEGIN_COM_MAP(FakePlainFeature)
        COM_INTERFACE_ENTRY(IKV_ElectronicComponentFeature)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_ElectronicComponentFeature)
    END_COM_MAP()
};

class ATL_NO_VTABLE FakeComponent : public kvtest::ComponentObject {
public:

    static ATL::CComPtr<FakeComponent> create(const std::wstring& name);

    std::wstring name;
    std::vector<ATL::CComPtr<FakeFeature>> features;

    STDMETHODIMP FindFeatures(SAFEARRAY* filter, SAFEARRAY** found) override;
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override;
};

class ATL_NO_VTABLE FakeProject
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_Project, &IID_IKV_Project, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(FakeProject)
        COM_INTERFACE_ENTRY(IKV_Project)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static ATL::CComPtr<FakeProject> create();
    // A component "Chip<n>" with the features: (name, dispatcher, connected).
    FakeComponent& addComponent(const std::wstring& name,
                                const std::vector<std::tuple<std::wstring, bool, bool>>& features);

    bool connected = true;
    std::vector<ATL::CComPtr<FakeComponent>> components;

    KV_NOT_USED(CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**))
    KV_NOT_USED(RemoveElectronicComponent(IKV_ElectronicComponent*))
    KV_NOT_USED(GetElectronicComponent(BSTR, IKV_ElectronicComponent**))
    KV_NOT_USED(FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**))
    STDMETHODIMP FindElectronicComponents(SAFEARRAY* filter, SAFEARRAY** found) override;
    KV_NOT_USED(FindFeatures(SAFEARRAY*, SAFEARRAY**))
    KV_NOT_USED(Connect())
    KV_NOT_USED(Disconnect())
    KV_NOT_USED(Save(SAFEARRAY**, SAFEARRAY**))
    KV_NOT_USED(AddWeakReference())
    KV_NOT_USED(RemoveWeakReference())
    KV_NOT_USED(CreateObject(BSTR, IDispatch**))
    STDMETHODIMP IsConnected(VARIANT_BOOL* answer) override;
    KV_NOT_USED(get_InstanceUid(BSTR*))
};

#undef KV_NOT_USED

} // namespace dumptest
