// A project's lock and connected state: one unnamed mutex and two manual-reset events, one
// signalled while the project is connected and one while it is not. An operation that the state
// forbids waits for the mutex or for the event that forbids it, whichever comes first, so it is
// refused as soon as the state turns against it instead of waiting behind the change.
#pragma once

#include "ServerErrors.h"

#include <windows.h>

namespace CKavrel {

// Owns one Win32 handle.
class KernelHandle {
public:
    explicit KernelHandle(HANDLE handle) : m_handle(handle) {}
    ~KernelHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Holds the project mutex for its scope.
class ProjectLockHolder {
public:
    explicit ProjectLockHolder(HANDLE mutex) : m_mutex(mutex) {}
    ~ProjectLockHolder() { ReleaseMutex(m_mutex); }
    ProjectLockHolder(const ProjectLockHolder&) = delete;
    ProjectLockHolder& operator=(const ProjectLockHolder&) = delete;

private:
    HANDLE m_mutex;
};

class ProjectState {
public:
    enum class Refusal { whileConnected, whileDisconnected };

    // Disconnected. EProject "Cannot create a new kernel object. System error." on failure.
    ProjectState();

    // The mutex, without a time limit (recursive for its owner). EProject "A kernel object has
    // been abandoned. System error.lock_only" for any result but success.
    [[nodiscard]] ProjectLockHolder lockOnly();
    // The mutex, unless the state that `refusal` names holds first or once it is taken: then
    // EProject "The project is connected" or "The project is not connected" and no lock is kept.
    [[nodiscard]] ProjectLockHolder lockAndCheck(Refusal refusal);

    bool isConnected() const;
    // Called with the lock held.
    void setConnected(bool connected);

private:
    static HANDLE created(HANDLE handle);

    KernelHandle m_disconnected;
    KernelHandle m_connected;
    KernelHandle m_mutex;
    volatile LONG m_isConnected = 0;
};

} // namespace CKavrel
