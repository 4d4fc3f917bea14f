// A small electronic component for the FrameCommon tests: free-threaded (it aggregates the
// free-threaded marshaler), so the global interface table hands every apartment the object
// itself, and it counts its life.
#pragma once

#include "CKavrel7Pointers.h"

#include <atomic>

namespace fctest {

class TestComponent : public IKV_ElectronicComponent
{
public:
    static std::atomic<int> alive;

    TestComponent();
    virtual ~TestComponent();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: not served.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IKV_ElectronicComponent: only the instance id is kept.
    HRESULT STDMETHODCALLTYPE AddFeature(BSTR, IKV_ElectronicComponentFeature*) override;
    HRESULT STDMETHODCALLTYPE RemoveFeature(IKV_ElectronicComponentFeature*) override;
    HRESULT STDMETHODCALLTYPE GetFeature(BSTR, IKV_ElectronicComponentFeature**) override;
    HRESULT STDMETHODCALLTYPE FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override;
    HRESULT STDMETHODCALLTYPE FindFeatures(SAFEARRAY*, SAFEARRAY**) override;
    HRESULT STDMETHODCALLTYPE GetFeatures(SAFEARRAY**) override;
    HRESULT STDMETHODCALLTYPE get_InstanceId(BSTR* id) override;
    HRESULT STDMETHODCALLTYPE put_InstanceId(BSTR id) override;

private:
    std::atomic<ULONG> m_refs{1};
    IUnknown* m_marshaler = nullptr;
    _bstr_t m_instanceId;
};

// A fresh component with one reference for the caller.
inline IKV_ElectronicComponentPtr makeTestComponent(const wchar_t* instanceId)
{
    IKV_ElectronicComponentPtr component(new TestComponent, false);
    component->put_InstanceId(_bstr_t(instanceId));
    return component;
}

} // namespace fctest
