// A thread object: start() runs the derived class's run() on a thread of its own; the object's
// destruction waits for that thread to end (unless it happens on the thread itself). By then the
// derived part is gone, so an owner that may destroy the object early (before the thread has
// reached run()) calls wait() first.
#pragma once

#include "cmn/Counters.h"

#include <windows.h>

#include <stdexcept>

namespace cmn {

class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread suspended, then resumes it; throws std::runtime_error
    // ("failed to create the thread", "failed to resume the thread").
    void start();

    // Waits for the thread to end; std::logic_error "ThreadNotStarted" without a thread.
    void wait();

    DWORD id() const { return m_id; }
    bool runningHere() const { return m_handle != nullptr && GetCurrentThreadId() == m_id; }

protected:
    virtual void run() = 0;

private:
    static unsigned __stdcall threadStart(void* self);

    HANDLE m_handle = nullptr;
    volatile DWORD m_id = 0;

    CountedInstance m_counted{counters::threads()};
};

} // namespace cmn
