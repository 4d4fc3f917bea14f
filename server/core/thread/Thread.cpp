/*
 * Runs a subclass's body on its own thread, which the object starts once, can wait for, and joins
 * on destruction.
 */
#include "Thread.h"

#include "ServerErrors.h"

#include <process.h>

namespace CKavrel {

Thread::~Thread()
{
    if (!m_handle)
        return;
    // A thread dropping its own last reference would otherwise wait for itself forever.
    if (GetCurrentThreadId() != m_threadId)
        WaitForSingleObject(m_handle, INFINITE);
    CloseHandle(m_handle);
}

void Thread::start()
{
    if (m_handle)
        return;
    // Created suspended so that m_handle is stored before the body, which may destroy this object,
    // can run.
    m_handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Thread::entry, this, CREATE_SUSPENDED, nullptr));
    if (!m_handle)
        throw EThread(errors::threadCannotCreate);
    if (ResumeThread(m_handle) == static_cast<DWORD>(-1))
        throw EThread(errors::threadCannotStart);
}

void Thread::wait()
{
    if (!m_handle)
        throw EThread(errors::threadNotStarted);
    WaitForSingleObject(m_handle, INFINITE);
}

unsigned __stdcall Thread::entry(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->m_threadId = GetCurrentThreadId();
    return thread->run();
}

} // namespace CKavrel
