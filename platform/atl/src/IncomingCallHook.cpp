// The channel hook that watches the process's incoming calls (atl/AtlIncomingCalls.h).
#include "atl/AtlIncomingCalls.h"

#include "CallGate.h"
#include "InterfaceStubKeeper.h"

#include <objbase.h>

#include <mutex>

namespace ATL::incomingCalls {
namespace {

// Extent id of the hook; it never sends data.
constexpr GUID kIncomingCallsExtent = {0x3d0f6c1e, 0x52a4, 0x4c1b, {0x8e, 0x7d, 0x19, 0xa6, 0x40, 0xb2, 0x5c, 0x07}};

class IncomingCallHook final : public IChannelHook {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IChannelHook) {
            *out = static_cast<IChannelHook*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The hook is a process-lifetime singleton.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    void STDMETHODCALLTYPE ClientGetSize(REFGUID, REFIID, ULONG* size) override { *size = 0; }
    void STDMETHODCALLTYPE ClientFillBuffer(REFGUID, REFIID, ULONG* size, void*) override { *size = 0; }
    void STDMETHODCALLTYPE ClientNotify(REFGUID, REFIID, ULONG, void*, DWORD, HRESULT) override {}
    void STDMETHODCALLTYPE ServerNotify(REFGUID, REFIID, ULONG, void*, DWORD) override {}

    // The call has run and its stub still stands.
    void STDMETHODCALLTYPE ServerGetSize(REFGUID, REFIID iid, HRESULT, ULONG* size) override
    {
        *size = 0;
        keepStubOf(iid);
        passCall();
    }
    void STDMETHODCALLTYPE ServerFillBuffer(REFGUID, REFIID, ULONG* size, void*, HRESULT) override { *size = 0; }
};

IncomingCallHook g_hook;

} // namespace

HRESULT watch() noexcept
{
    static std::once_flag once;
    static HRESULT result = E_FAIL;
    try {
        std::call_once(once, [] { result = CoRegisterChannelHook(kIncomingCallsExtent, &g_hook); });
    } catch (...) {
        return E_FAIL;
    }
    return result;
}

} // namespace ATL::incomingCalls
