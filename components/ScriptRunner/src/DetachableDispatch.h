// An IDispatch of the caller's apartment that forwards every call to a component until it is
// detached. A worker given a proxy of it reaches the component only through the caller's
// apartment; detaching disconnects that proxy and lets the component go, so a worker that never
// ends holds no reference to the component (nor, for one of CKavrel.exe, to the server).
#pragma once

#include <comdef.h>
#include <oaidl.h>

#include <atomic>

namespace ScriptRunner {

using DispatchPtr = _com_ptr_t<_com_IIID<IDispatch, &IID_IDispatch>>;

class DetachableDispatch final : public IDispatch {
public:
    // Holds a reference to the target; the caller holds the first reference to the object.
    explicit DetachableDispatch(IDispatch* target);

    // In the caller's apartment: calls from other apartments fail from now on (RPC_E_DISCONNECTED
    // for them, E_UNEXPECTED in this one) and the target is released.
    void detach();

    STDMETHODIMP QueryInterface(REFIID id, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    ~DetachableDispatch();
    DispatchPtr target() const;

    std::atomic<ULONG> m_references{1};
    IDispatch* m_target;
};

} // namespace ScriptRunner
