/*
 * Keeps the mutex, the two events and a flag in step, so that callers on one project exclude each
 * other and can be refused while they still wait. The locking calls hand back a holder that
 * releases the mutex when its scope ends.
 */
#include "ProjectState.h"

namespace CKavrel {

HANDLE ProjectState::created(HANDLE handle)
{
    if (!handle)
        throw EProject(errors::projectCannotCreateKernelObject);
    return handle;
}

ProjectState::ProjectState()
    : m_disconnected(created(CreateEventW(nullptr, TRUE, TRUE, nullptr))),
      m_connected(created(CreateEventW(nullptr, TRUE, FALSE, nullptr))),
      m_mutex(created(CreateMutexW(nullptr, FALSE, nullptr)))
{
}

ProjectLockHolder ProjectState::lockOnly()
{
    if (WaitForSingleObject(m_mutex.get(), INFINITE) != WAIT_OBJECT_0)
        throw EProject(errors::projectKernelObjectAbandoned, L"lock_only");
    return ProjectLockHolder(m_mutex.get());
}

ProjectLockHolder ProjectState::lockAndCheck(Refusal refusal)
{
    const bool refusedWhileConnected = refusal == Refusal::whileConnected;
    const HANDLE forbidding = refusedWhileConnected ? m_connected.get() : m_disconnected.get();
    const EProject::Text& refusalText =
        refusedWhileConnected ? errors::projectConnected : errors::projectNotConnected;
    // The mutex stands first because WaitForMultipleObjects reports the lowest signalled index.
    // With both signalled the mutex is taken, so its case must test the event again and release
    // the mutex before throwing.
    const HANDLE handles[] = {m_mutex.get(), forbidding};
    switch (WaitForMultipleObjects(2, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
        if (WaitForSingleObject(forbidding, 0) == WAIT_OBJECT_0) {
            ReleaseMutex(m_mutex.get());
            throw EProject(refusalText);
        }
        return ProjectLockHolder(m_mutex.get());
    case WAIT_OBJECT_0 + 1:
        throw EProject(refusalText);
    default:
        throw EProject(errors::projectKernelObjectAbandoned, L"lock_and_check");
    }
}

bool ProjectState::isConnected() const
{
    // Exchanging 0 for 0 changes nothing; it is an atomic read that needs no lock.
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_isConnected), 0, 0) != 0;
}

void ProjectState::setConnected(bool connected)
{
    InterlockedExchange(&m_isConnected, connected ? 1 : 0);
    // The old event is reset before the new one is set, so both are never signalled together.
    if (connected) {
        ResetEvent(m_disconnected.get());
        SetEvent(m_connected.get());
    } else {
        ResetEvent(m_connected.get());
        SetEvent(m_disconnected.get());
    }
}

} // namespace CKavrel
