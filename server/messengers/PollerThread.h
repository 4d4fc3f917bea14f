// The thread of a poller link: created suspended, started by resume; destroying the object
// waits until the thread has ended (unless on that thread) and closes its handle.
#pragma once

#include <windows.h>

namespace CKavrel {

class PollerMessengerImp;

class PollerThread {
public:
    // EPollerThread "Cannot create the thread" when the thread cannot be made.
    explicit PollerThread(PollerMessengerImp& owner);
    ~PollerThread();
    PollerThread(const PollerThread&) = delete;
    PollerThread& operator=(const PollerThread&) = delete;

    // EPollerThread "Cannot start the thread" when it cannot run.
    void resume();
    void wait() const;
    bool ended() const;
    unsigned long id() const { return m_id; }

private:
    static unsigned __stdcall procedure(void* self);

    PollerMessengerImp& m_owner; // not counted: the owner outlives the thread
    HANDLE m_handle = nullptr;
    unsigned m_id = 0;
    bool m_resumed = false;
};

} // namespace CKavrel
