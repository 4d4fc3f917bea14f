/*
 * Runs an object's run() on a Windows thread and gives the caller control over that thread through
 * its handle. start passes the object to a static entry function, which calls run_reported to log,
 * call run() and turn an exception into an exit code. The two classes differ in lifetime:
 * thread_obj holds a reference to itself while its thread runs, thread_obj_ex holds none. Waiting,
 * priority, suspend and terminate calls need a stored handle, so start has to come first.
 */
#include "ztk/thread_obj.h"

#include <process.h>

#include "ztk/sync_obj.h"

namespace ztk {

namespace {

// Reported when run() throws; a run() that returns this same value looks no different to whoever
// reads the exit code.
const unsigned int failed_exit_code = 0xFFFFFFFFu;

[[noreturn]] void throw_wait_failed()
{
    throw sync_obj::exception(sync_obj::exception::failed_to_lock, "thread_obj::wait()");
}

} // namespace

thread_obj::thread_obj(auto_ptr<logger> logger, const string& name) : kernel_obj(name), m_logger(logger) {}

thread_obj::~thread_obj() = default;

// The new thread runs at once, possibly before m_handle and m_id are stored below, so thread code
// must not rely on either. If creation fails, the exception leaves the earlier handle and id as
// they were.
void thread_obj::create_thread(unsigned(__stdcall* entry)(void*))
{
    unsigned id = 0;
    const uintptr_t handle = _beginthreadex(nullptr, 0, entry, this, 0, &id);
    if (!handle)
        throw exception(exception::failed_to_create_object, "thread_obj::start()");
    // A second start overwrites the first thread's handle; callers start each object once.
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = reinterpret_cast<HANDLE>(handle);
    m_id = id;
}

void thread_obj::start()
{
    // Held until start returns: a short body may otherwise drop the last reference while
    // the handle is still being stored.
    auto_ptr<thread_obj> hold(this);
    // This reference belongs to the thread; proc takes it over.
    inc_ref();
    create_thread(&thread_obj::proc);
}

unsigned __stdcall thread_obj::proc(void* self)
{
    // Takes a reference of its own before dec_ref gives back the one start added. In the other
    // order the count could reach zero while the thread still needs the object. keep_alive then
    // holds the object until run_reported has returned.
    auto_ptr<thread_obj> keep_alive(static_cast<thread_obj*>(self));
    keep_alive->dec_ref();
    return keep_alive->run_reported();
}

unsigned int thread_obj::run_reported()
{
    // The thread's own id: start may not have stored it yet.
    const unsigned int id = GetCurrentThreadId();
    const char* name = get_name().c_str();
    m_started = true;
    if (m_logger)
        m_logger->write(logger::discard, "Thread '%s' started.", name);

    // Stays in place unless run() returns normally, so both catch branches end with the failure
    // code. Exceptions have to stop here, because one that left the thread's entry function would
    // end the whole process.
    unsigned int exit_code = failed_exit_code;
    try {
        exit_code = run();
    } catch (const ztk::exception& e) {
        if (m_logger)
            m_logger->write(logger::error, "Exception '%s' occured in thread (id=0x%x) '%s'!",
                            e.get_message().c_str(), id, name);
    } catch (...) {
        if (m_logger)
            m_logger->write(logger::error, "Unknown exception occured in thread (id=0x%x) '%s'!", id, name);
    }

    if (m_logger)
        m_logger->write(logger::discard, "Thread (id=0x%x) '%s' finished.", id, name);
    // Cleared shortly before the thread really ends; only a wait on the handle shows that it is
    // gone.
    m_started = false;
    return exit_code;
}

// Guards the handle calls against an object that was not started; caller becomes the text of the
// exception.
void thread_obj::require_thread(const char* caller) const
{
    if (!m_handle)
        throw exception(exception::failed_to_create_object, caller);
}

void thread_obj::wait()
{
    require_thread("thread_obj::wait()");
    // A failed wait says nothing about the thread having ended, so it is an error as well.
    if (WaitForSingleObject(m_handle, INFINITE) != WAIT_OBJECT_0)
        throw_wait_failed();
}

// The thread stops wherever it is: run_reported does not get to clear m_started or log the end,
// and the reference held by proc is not released.
bool thread_obj::terminate(unsigned long exit_code)
{
    require_thread("thread_obj::terminate()");
    return TerminateThread(m_handle, exit_code) != FALSE;
}

long thread_obj::get_priority()
{
    require_thread("thread_obj::get_priority()");
    return GetThreadPriority(m_handle);
}

bool thread_obj::set_priority(long priority)
{
    require_thread("thread_obj::set_priority()");
    return SetThreadPriority(m_handle, priority) != FALSE;
}

// Returns the previous suspend count, or 0xFFFFFFFF on failure. Suspends add up, so the thread
// runs again only after as many resume calls.
unsigned long thread_obj::suspend()
{
    require_thread("thread_obj::suspend()");
    return SuspendThread(m_handle);
}

unsigned long thread_obj::resume()
{
    require_thread("thread_obj::resume()");
    return ResumeThread(m_handle);
}

thread_obj_ex::thread_obj_ex(auto_ptr<logger> logger, const string& name) : thread_obj(logger, name) {}

thread_obj_ex::~thread_obj_ex() = default;

// Takes no reference for the thread, so the owner must keep the object alive until the thread has
// ended, for instance by waiting for it.
void thread_obj_ex::start()
{
    create_thread(&thread_obj_ex::proc_ex);
}

unsigned __stdcall thread_obj_ex::proc_ex(void* self)
{
    return static_cast<thread_obj_ex*>(self)->run_reported();
}

// Waits for the thread while still serving the calling thread's messages, so its windows keep
// responding and the worker can send messages to them without a deadlock.
void thread_obj_ex::wait_msg_loop()
{
    require_thread("thread_obj::wait()");
    bool quit_seen = false;
    int quit_code = 0;
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjects(1, &m_handle, FALSE, INFINITE, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0)
            break;
        // With one handle, WAIT_OBJECT_0 + 1 means that messages have arrived; other results are
        // failures.
        if (result != WAIT_OBJECT_0 + 1)
            throw_wait_failed();

        bool ended = false;
        MSG msg;
        // The queue is emptied before the next wait, because that wait wakes only for new input
        // and not for messages already peeked at. Peeking without removal shows the target window
        // first, so the matching Unicode or ANSI call can then fetch the message.
        while (!ended && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            const bool unicode = msg.hwnd && IsWindowUnicode(msg.hwnd);
            const BOOL got = unicode ? GetMessageW(&msg, nullptr, 0, 0) : GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                // Not dispatched, but remembered: the caller's own loop must still see it.
                quit_seen = true;
                quit_code = static_cast<int>(msg.wParam);
            } else if (got > 0) {
                TranslateMessage(&msg);
                if (unicode)
                    DispatchMessageW(&msg);
                else
                    DispatchMessageA(&msg);
            }
            // Checked after each message, so a steady stream of messages cannot hold up the return
            // once the thread has ended.
            ended = WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0;
        }
        if (ended)
            break;
    }
    // Posted only after the loop: posted earlier, the quit message would be fetched again here
    // instead of reaching the caller.
    if (quit_seen)
        PostQuitMessage(quit_code);
}

} // namespace ztk
