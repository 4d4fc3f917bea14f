/*
 * Runs the owner's pollUntilStopped on a thread of its own and makes the loop's result the
 * thread's exit code. The object passes itself to the thread procedure, so it has to stay alive
 * until the loop is over. Nothing here tells the loop to stop: the owner must do that before it
 * waits for or destroys a resumed thread, or the wait goes on without end.
 */
#include "PollerThread.h"

#include "PollerMessengerImp.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/ScopedCoInitialize.h>

#include <process.h>

namespace CKavrel {

PollerThread::PollerThread(PollerMessengerImp& owner) : m_owner(owner)
{
    // Starting suspended means procedure cannot read m_id before this call has filled it in.
    // _beginthreadex reports failure as 0, so the null test is enough.
    m_handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &procedure, this, CREATE_SUSPENDED, &m_id));
    if (!m_handle)
        throw EPollerThread(errors::pollerCannotCreateThread);
}

PollerThread::~PollerThread()
{
    if (!m_resumed)
        TerminateThread(m_handle, 0); // it never ran a line
    else if (GetCurrentThreadId() != m_id)
        wait();
    CloseHandle(m_handle);
}

void PollerThread::resume()
{
    if (ResumeThread(m_handle) == static_cast<DWORD>(-1))
        throw EPollerThread(errors::pollerCannotStartThread);
    m_resumed = true;
}

void PollerThread::wait() const
{
    WaitForSingleObject(m_handle, INFINITE);
}

bool PollerThread::ended() const
{
    return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0;
}

unsigned __stdcall PollerThread::procedure(void* self)
{
    PollerThread& thread = *static_cast<PollerThread*>(self);
    unsigned int exitCode = 0;
    kcl::Log::trace(5, kcl::format(L"[poller thread] starting poller thread. Tread id=%d", thread.m_id).c_str());
    {
        // The inner scope leaves the COM apartment before the last trace and the thread's return.
        kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
        kcl::Log::trace(5, L"[poller thread proc] starting poller thread proc");
        exitCode = thread.m_owner.pollUntilStopped();
        kcl::Log::trace(5, L"[poller thread proc] ending poller thread procedure");
    }
    kcl::Log::trace(5, L"[poller thread] ending poller thread");
    return exitCode;
}

} // namespace CKavrel
