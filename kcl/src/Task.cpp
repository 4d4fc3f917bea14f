/*
 * Runs a unit of work when execute is called, unless cancel came first; m_runLock tells cancel
 * whether execute is under way, and m_finished is set in both cases.
 */
#include "kcl/Task.h"

#include <ztk/single_lock.h>

namespace kcl {

Task::Task() : m_finished(false, false), m_cancel(false, true), m_completed(false) {}

Task::~Task() = default;

void Task::onCancel(bool) {}

void Task::execute()
{
    ztk::single_lock running(m_runLock, true);
    if (!isCancelled()) {
        try {
            run();
        } catch (...) {
            // A task's failure is its own business; the worker goes on.
        }
        m_completed = true;
    }
    m_finished.set();
}

void Task::cancel()
{
    // Set before the lock is tried, so an execute that starts afterwards sees it and skips run.
    m_cancel.set();
    if (!m_runLock.try_lock()) {
        onCancel(true);
        return;
    }
    m_finished.set();
    m_runLock.unlock();
    onCancel(false);
}

bool Task::isCancelled() const
{
    return m_cancel.lock(0);
}

void Task::wait()
{
    m_finished.lock(INFINITE);
}

bool Task::isFinished()
{
    return m_finished.lock(0);
}

} // namespace kcl
