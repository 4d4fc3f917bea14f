/*
 * Runs the callbacks for changed transactions on a thread of its own. Each round pops one entry
 * and hands it to the callbacks, and the thread waits only when the pop gave nothing, so a backlog
 * is worked off without pauses. The stop flag is read once a round; entries still queued at that
 * point are not announced.
 */
#include "TransactionMonitorThread.h"

#include "TransactionCallbacks.h"
#include "TransactionChangeQueue.h"

#include <kcl/Log.h>
#include <kcl/ScopedCoInitialize.h>

namespace CKavrel {

TransactionMonitorThread::TransactionMonitorThread(TransactionChangeQueue& changes, TransactionCallbacks& callbacks)
    : m_changes(changes), m_callbacks(callbacks)
{
}

void TransactionMonitorThread::stop()
{
    InterlockedExchange(&m_stop, 1);
    wait();
}

bool TransactionMonitorThread::stopRequested()
{
    // Exchanges 0 for 0 at most, so this is an atomic read that leaves the flag as it was.
    return InterlockedCompareExchange(&m_stop, 0, 0) != 0;
}

unsigned TransactionMonitorThread::run()
{
    {
        kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
        kcl::Log::trace(5, L"[project transaction monitor thread proc] starting thread proc");
        announceChanges();
    }
    kcl::Log::trace(5, L"[project transaction monitor thread proc] ending thread proc");
    return 0;
}

void TransactionMonitorThread::announceChanges()
{
    while (!stopRequested()) {
        ATL::CComPtr<IKV_Transaction> changed = m_changes.pop();
        if (!changed) {
            m_changes.waitForEntry(kIdleWaitMs);
            continue;
        }
        try {
            m_callbacks.tellAll(changed);
        } catch (...) {
            // no memory for the copy of the set: this change goes unheard, the next ones not
        }
    }
}

} // namespace CKavrel
