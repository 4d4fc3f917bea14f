// Jobs that worker threads hand to the GUI thread, run by the application's message
// pre-translation for its main window (a message-only window here).
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "TestApp.h"
#include "kcl/MessageThreadJob.h"

namespace {

class Job : public kcl::MessageThreadJob {
public:
    explicit Job(bool throws = false) : throws(throws) {}
    void run() override
    {
        ranOn = GetCurrentThreadId();
        ++runs;
        if (throws)
            throw std::runtime_error("job failed");
    }
    std::atomic<DWORD> ranOn{0};
    std::atomic<int> runs{0};

private:
    bool throws;
};

HWND messageWindow()
{
    return CreateWindowExA(0, "STATIC", "job target", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// The GUI thread's loop, as far as the application object sees it; until the condition holds
// (at most 20 s).
bool pumpUntil(const std::function<bool()>& done)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000;) {
        if (done())
            return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!theApp.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

bool jobMessageWaiting()
{
    MSG msg;
    const UINT id = kcl::MessageThreadJob::messageId();
    return PeekMessageA(&msg, nullptr, id, id, PM_NOREMOVE) != FALSE;
}

// Until a job message is in the queue (at most 20 s), without taking anything out of it.
bool waitForJobMessage()
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000;) {
        if (jobMessageWaiting())
            return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
    }
    return false;
}

// A worker that posts the job and records what postAndWait answered.
class Worker {
public:
    Worker(Job& job, HWND window)
        : thread([this, &job, window] {
              answer = kcl::MessageThreadJob::postAndWait(&job, window);
              returned = true;
          })
    {
    }
    ~Worker() { thread.join(); }
    std::atomic<bool> returned{false};
    std::atomic<bool> answer{false};

private:
    std::thread thread;
};

class ThreadJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.Attach(messageWindow());
        ASSERT_TRUE(main.m_hWnd);
        theApp.m_pMainWnd = &main;
    }
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        DestroyWindow(main.Detach());
    }
    CWnd main;
};

} // namespace

TEST_F(ThreadJobs, AJobRunsOnTheGuiThreadAndAThrowingOneStillReleasesItsWorker)
{
    for (bool throws : {false, true}) {
        Job job(throws);
        Worker worker(job, main.m_hWnd);
        ASSERT_TRUE(pumpUntil([&] { return worker.returned.load(); })) << throws;
        EXPECT_TRUE(worker.answer) << throws;
        EXPECT_EQ(1, job.runs) << throws;
        EXPECT_EQ(GetCurrentThreadId(), job.ranOn) << throws;
    }
}

TEST_F(ThreadJobs, ASecondPostWaitsAgainAndRunsAgain)
{
    Job job;
    {
        Worker first(job, main.m_hWnd);
        ASSERT_TRUE(pumpUntil([&] { return first.returned.load(); }));
    }
    Worker second(job, main.m_hWnd);
    // Posted but not yet taken: the event of the first run does not release the worker (it had
    // 300 ms to leave).
    ASSERT_TRUE(waitForJobMessage());
    for (DWORD start = GetTickCount(); GetTickCount() - start < 300 && !second.returned;)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, 0);
    EXPECT_FALSE(second.returned);
    ASSERT_TRUE(pumpUntil([&] { return second.returned.load(); }));
    EXPECT_TRUE(second.answer);
    EXPECT_EQ(2, job.runs);
}

TEST_F(ThreadJobs, APostToTheOwnThreadRunsInPlace)
{
    Job job;
    EXPECT_TRUE(kcl::MessageThreadJob::postAndWait(&job, main.m_hWnd));
    EXPECT_EQ(1, job.runs);
    EXPECT_FALSE(jobMessageWaiting());
}

TEST_F(ThreadJobs, OnlyJobsOfThisProcessThatWaitAreRun)
{
    const UINT id = kcl::MessageThreadJob::messageId();
    EXPECT_EQ(RegisterWindowMessageW(L"WM_MESSAGE_THREAD_JOB_EXECUTE"), id);

    // Made-up values, as another process could post them: consumed and ignored.
    Job idle;
    for (LPARAM value : {LPARAM(0), LPARAM(0x12345678), reinterpret_cast<LPARAM>(&idle)}) {
        MSG msg{main.m_hWnd, id, 0, value};
        EXPECT_TRUE(theApp.PreTranslateMessage(&msg));
        EXPECT_FALSE(kcl::MessageThreadJob::execute(value));
    }
    EXPECT_EQ(0, idle.runs);

    // No window, a window of another process: refused at once.
    Job job;
    EXPECT_FALSE(kcl::MessageThreadJob::postAndWait(&job, nullptr));
    EXPECT_FALSE(kcl::MessageThreadJob::postAndWait(&job, GetDesktopWindow()));
    EXPECT_FALSE(kcl::MessageThreadJob::postAndWait(nullptr, main.m_hWnd));
    EXPECT_EQ(0, job.runs);
}

TEST_F(ThreadJobs, AMessageForAnotherWindowIsLeftToTheFrameworkAndItsWorkerLetGoWithIt)
{
    const HWND other = messageWindow();
    Job job;
    Worker worker(job, other);
    ASSERT_TRUE(waitForJobMessage());
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kcl::MessageThreadJob::messageId(), kcl::MessageThreadJob::messageId(),
                             PM_REMOVE));
    EXPECT_EQ(other, msg.hwnd);
    EXPECT_FALSE(theApp.PreTranslateMessage(&msg));
    MSG threadMessage{nullptr, msg.message, 0, msg.lParam};
    EXPECT_FALSE(theApp.PreTranslateMessage(&threadMessage));
    EXPECT_EQ(0, job.runs);

    // The window goes before anyone took the job: the worker stops waiting, the job never runs.
    DestroyWindow(other);
    ASSERT_TRUE(pumpUntil([&] { return worker.returned.load(); }));
    EXPECT_FALSE(worker.answer);
    EXPECT_FALSE(kcl::MessageThreadJob::execute(msg.lParam));
    EXPECT_EQ(0, job.runs);
}
