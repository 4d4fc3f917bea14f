// The channel hook that watches the process's incoming calls (atl/AtlIncomingCalls.h).
#include "atl/AtlIncomingCalls.h"

#include "CallGate.h"
#include "InterfaceStubKeeper.h"
#include "ProcessChannelHook.h"

#include <objbase.h>

#include <mutex>

namespace ATL::incomingCalls {
namespace {

// Extent id of the hook; it never sends data.
constexpr GUID kIncomingCallsExtent = {0x3d0f6c1e, 0x52a4, 0x4c1b, {0x8e, 0x7d, 0x19, 0xa6, 0x40, 0xb2, 0x5c, 0x07}};

class IncomingCallHook final : public comsupp::ProcessChannelHook {
public:
    // The call has run and its stub still stands.
    void STDMETHODCALLTYPE ServerGetSize(REFGUID, REFIID iid, HRESULT, ULONG* size) override
    {
        *size = 0;
        keepStubOf(iid);
        passCall();
    }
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
