/*
 * Polls a COM project on a worker thread and publishes the answer in an atomic that the owner
 * reads without locking. The mutex and condition variable serve only the stop request, which cuts
 * a wait short. stop joins the worker before it lets go of the project, and watch calls stop
 * first, so the pointer does not change under a running thread.
 */
#include "ConnectionWatch.h"

#include <chrono>

#include "kcl/ScopedCoInitialize.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

int stateOf(IKV_Project* project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    if (!project || FAILED(project->IsConnected(&connected)))
        return -1;
    return connected == VARIANT_FALSE ? 0 : 1;
}

} // namespace

ConnectionWatch::~ConnectionWatch()
{
    stop();
}

void ConnectionWatch::watch(const kcl::GIT_Ptr<IKV_Project>& watched)
{
    stop();
    if (watched.empty())
        return;
    project = watched;
    stopping = false;
    try {
        thread = std::thread(&ConnectionWatch::run, this, GetCurrentThreadId());
    } catch (...) {
        // Without the thread nothing is observed; the shell shows what its own events told.
    }
}

void ConnectionWatch::stop()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    stopped.notify_all();
    if (thread.joinable())
        thread.join();
    project = kcl::GIT_Ptr<IKV_Project>();
    state = kUnknown;
}

std::optional<bool> ConnectionWatch::observed() const
{
    const int now = state;
    if (now == kUnknown)
        return std::nullopt;
    return now == 1;
}

bool ConnectionWatch::pause()
{
    std::unique_lock<std::mutex> hold(lock);
    // wait_for returns the predicate's value, hence the negation. The predicate is tested before
    // waiting too, so a stop requested during the COM call is seen at once.
    return !stopped.wait_for(hold, kPollInterval, [this] { return stopping; });
}

void ConnectionWatch::run(DWORD wakeThread)
{
    const kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
    if (!apartment.isInitialized())
        return;
    // Fetched on this thread, so that the pointer is usable in this apartment. Declared after
    // apartment, it is released before COM is uninitialised.
    IKV_ProjectPtr watched(project.get(), false);
    do {
        const int now = stateOf(watched);
        // A first call that fails gives -1, the same as kUnknown, and so wakes nobody.
        if (state.exchange(now) != now)
            PostThreadMessageA(wakeThread, WM_NULL, 0, 0);
    } while (pause());
}
