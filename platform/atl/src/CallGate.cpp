/*
 * Holds back the replies to incoming calls while the process settles whether it may end. closeGate
 * shuts the gate only after a quiet spell; passCall then counts and blocks the calls that arrive,
 * and openForLeaving or openGate releases them. One mutex guards the whole state, and
 * admitActivation takes it too, so an activation either raises the lock count before the decision
 * to leave or is refused after it.
 */
#include "CallGate.h"

#include "atl/AtlIncomingCalls.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ATL::incomingCalls {
namespace {

enum class GateState { open, closed, leaving };

struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    GateState state = GateState::open;
    // Zero until the first call, which closeGate takes as quiet.
    ULONGLONG lastCall = 0;
    unsigned held = 0; // calls that came while closed
};

// Never destroyed: calls still come in while COM ends in the module's destructor, after the
// statics made later than the module have gone.
Gate& gate()
{
    static Gate* const instance = new Gate;
    return *instance;
}

} // namespace

void passCall() noexcept
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.lock);
    g.lastCall = GetTickCount64();
    if (g.state != GateState::closed)
        return;
    ++g.held;
    g.changed.notify_all();
    g.changed.wait(lock, [&] { return g.state != GateState::closed; });
}

ULONGLONG lastCallTick() noexcept
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.lock);
    return g.lastCall;
}

bool closeGate(DWORD quietMs) noexcept
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.lock);
    // With quietMs 5000 and the last call at tick 100000, tick 104000 gives 4000 and is refused;
    // tick 105000 closes the gate.
    if (g.state != GateState::open || (g.lastCall && GetTickCount64() - g.lastCall < quietMs))
        return false;
    g.state = GateState::closed;
    g.held = 0;
    return true;
}

bool waitForHeldCall(DWORD timeoutMs) noexcept
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.lock);
    return g.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return g.state == GateState::closed && g.held > 0; });
}

bool openForLeaving(const volatile LONG& locks) noexcept
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.lock);
    if (g.state != GateState::closed || g.held > 0 || locks != 0)
        return false;
    g.state = GateState::leaving;
    g.changed.notify_all();
    return true;
}

HRESULT admitActivation(volatile LONG& locks) noexcept
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.lock);
    if (g.state == GateState::leaving)
        return CO_E_SERVER_STOPPING;
    InterlockedIncrement(&locks);
    return S_OK;
}

void openGate() noexcept
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.lock);
    // A gate that is leaving stays so: activations are refused from then on.
    if (g.state == GateState::closed)
        g.state = GateState::open;
    g.held = 0;
    g.changed.notify_all();
}

} // namespace ATL::incomingCalls
