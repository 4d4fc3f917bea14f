// A job that a worker thread hands to a window's (the GUI) thread and waits for.
#pragma once

#include <windows.h>

namespace kcl {

// The worker posts the registered message "WM_MESSAGE_THREAD_JOB_EXECUTE" (WPARAM 0, LPARAM
// the job) to the window; the window's thread passes the LPARAM to execute, which runs the job
// and releases the worker. Only jobs that a thread of this process posted and still waits for
// are run: a message with any other LPARAM (one posted by another process, say) is ignored.
// One post of a job at a time; the job must live until postAndWait returns.
class MessageThreadJob {
public:
    // Throws std::runtime_error when the job's event cannot be created.
    MessageThreadJob();
    virtual ~MessageThreadJob();
    MessageThreadJob(const MessageThreadJob&) = delete;
    MessageThreadJob& operator=(const MessageThreadJob&) = delete;

    // The work, on the window's thread.
    virtual void run() = 0;

    // The registered message's id, registered on the first request.
    static UINT messageId();

    // Runs the job on the thread of the window and returns true once it has run (also when its
    // run threw). A window of the calling thread runs it at once, in place. False, and the job
    // has not run, for a window that is not of this process, when the message cannot be
    // posted, or when the window goes before its thread took the job.
    static bool postAndWait(MessageThreadJob* job, HWND window);

    // On the window's thread: runs the job that the message's LPARAM names, discarding what it
    // throws, and releases its worker. True when a job ran; false (nothing done) for a value
    // that is no job waiting to run.
    static bool execute(LPARAM job);

private:
    void runAndSignal();

    HANDLE m_event;
};

} // namespace kcl
