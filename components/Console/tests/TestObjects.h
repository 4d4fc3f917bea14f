// What the console's tests share: waiting on a condition while the test thread handles its
// messages, the IUnknown and IDispatch parts of a COM object of the test's own (its IDispatch
// answers nothing: the console calls through the vtable), and an empty component.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "CKavrel7.h"

namespace consoletest {

// Handles this thread's messages until the condition holds; false after the time limit.
template <class Condition>
bool handleMessagesUntil(Condition done, DWORD limitMs = 60000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return true;
}

// An object living on the stack of a test: the count is kept, never acted on.
template <class Interface, const IID* interfaceId>
class LocalObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == *interfaceId) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    ULONG references = 1;
};

// A component of the test's own: no properties, no features.
class EmptyComponent : public LocalObject<IKV_ElectronicComponent, &IID_IKV_ElectronicComponent> {
public:
    STDMETHODIMP AddFeature(BSTR, IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFeature(IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeature(BSTR, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatures(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InstanceId(BSTR) override { return E_NOTIMPL; }
};

} // namespace consoletest
