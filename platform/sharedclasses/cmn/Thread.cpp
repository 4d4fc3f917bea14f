/*
 * Runs a virtual run() on a Windows thread. start() creates the thread suspended and stores its
 * handle and id before letting it go, so runningHere() already works inside run(). The handle
 * stays open until destruction, so wait() also works after the thread has ended.
 */
#include "cmn/Thread.h"

#include <process.h>

namespace cmn {

Thread::~Thread()
{
    if (m_handle == nullptr)
        return;
    // A thread waiting for itself would never return, so destruction from within run() only closes
    // the handle.
    if (!runningHere())
        WaitForSingleObject(m_handle, INFINITE);
    CloseHandle(m_handle);
}

void Thread::start()
{
    unsigned id = 0;
    const uintptr_t handle = _beginthreadex(nullptr, 0, &Thread::threadStart, this, CREATE_SUSPENDED, &id);
    if (handle == 0)
        throw std::runtime_error("failed to create the thread");
    m_handle = reinterpret_cast<HANDLE>(handle);
    m_id = id;
    if (ResumeThread(m_handle) == static_cast<DWORD>(-1)) {
        // A thread that never ran holds nothing: end it, so destruction has nothing to wait for.
        TerminateThread(m_handle, 1);
        CloseHandle(m_handle);
        m_handle = nullptr;
        throw std::runtime_error("failed to resume the thread");
    }
}

void Thread::wait()
{
    if (m_handle == nullptr)
        throw std::logic_error("ThreadNotStarted");
    WaitForSingleObject(m_handle, INFINITE);
}

unsigned __stdcall Thread::threadStart(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->m_id = GetCurrentThreadId();
    thread->run();
    return 0;
}

} // namespace cmn
