#include "kcl/MessageThreadJob.h"

#include <mutex>
#include <set>
#include <stdexcept>

namespace kcl {
namespace {

// How often a waiting worker looks whether the window is still there.
constexpr DWORD kWindowCheckMs = 100;

// The jobs posted and not yet taken: the only values execute accepts.
struct PostedJobs {
    std::mutex lock;
    std::set<const MessageThreadJob*> jobs;

    void add(const MessageThreadJob* job)
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.insert(job);
    }
    // True when the job was there (and is now taken).
    bool take(const MessageThreadJob* job)
    {
        std::lock_guard<std::mutex> guard(lock);
        return jobs.erase(job) != 0;
    }
};

// Never destroyed: a worker may still wait while static objects go.
PostedJobs& postedJobs()
{
    static PostedJobs* posted = new PostedJobs;
    return *posted;
}

} // namespace

MessageThreadJob::MessageThreadJob() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!m_event)
        throw std::runtime_error("CreateEvent failed");
}

MessageThreadJob::~MessageThreadJob()
{
    CloseHandle(m_event);
}

UINT MessageThreadJob::messageId()
{
    static const UINT id = RegisterWindowMessageW(L"WM_MESSAGE_THREAD_JOB_EXECUTE");
    return id;
}

void MessageThreadJob::runAndSignal()
{
    try {
        run();
    } catch (...) {
        // The worker learns of a failure through what the job itself records.
    }
    SetEvent(m_event);
}

bool MessageThreadJob::postAndWait(MessageThreadJob* job, HWND window)
{
    if (!job)
        return false;
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (thread == 0 || process != GetCurrentProcessId())
        return false;
    ResetEvent(job->m_event);
    // Waiting for our own thread would wait for ever.
    if (thread == GetCurrentThreadId()) {
        job->runAndSignal();
        return true;
    }
    PostedJobs& posted = postedJobs();
    posted.add(job);
    if (!PostMessageW(window, messageId(), 0, reinterpret_cast<LPARAM>(job))) {
        posted.take(job);
        return false;
    }
    while (WaitForSingleObject(job->m_event, kWindowCheckMs) == WAIT_TIMEOUT) {
        if (IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == thread)
            continue;
        // Gone: unless its thread took the job already, no one ever will.
        if (posted.take(job))
            return false;
        WaitForSingleObject(job->m_event, INFINITE);
        break;
    }
    return true;
}

bool MessageThreadJob::execute(LPARAM value)
{
    auto* job = reinterpret_cast<MessageThreadJob*>(value);
    if (!job || !postedJobs().take(job))
        return false;
    job->runAndSignal();
    return true;
}

} // namespace kcl
