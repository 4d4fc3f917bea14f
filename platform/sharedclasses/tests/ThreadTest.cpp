// cmn::Thread: run() on a thread of its own, and the waits around it.
#include "cmn/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

class RecordingThread : public cmn::Thread {
public:
    // Waits here because run() uses members of this class, which would already be destroyed by the
    // time the base destructor ran.
    ~RecordingThread() override { wait(); }

    std::atomic<DWORD> ranOn{0};
    DWORD idSeenInRun = 0;

protected:
    void run() override
    {
        // The delay keeps the thread busy after start() returns, so that wait() has something to
        // wait for.
        Sleep(50);
        idSeenInRun = id();
        ranOn = GetCurrentThreadId();
    }
};

// Records how far run() got, in a counter outside the object.
class StagedThread : public cmn::Thread {
public:
    // The counter is held by reference and must outlive the object, since the test reads it after
    // destruction.
    explicit StagedThread(std::atomic<int>& stage) : m_stage(stage) {}

protected:
    void run() override
    {
        m_stage = 1;
        Sleep(100);
        m_stage = 2;
    }

private:
    std::atomic<int>& m_stage;
};

class Unstarted : public cmn::Thread {
protected:
    void run() override {}
};

} // namespace

TEST(Thread, RunsOnItsOwnThreadAndIsWaitedFor)
{
    RecordingThread thread;
    thread.start();
    thread.wait();
    EXPECT_NE(0u, thread.ranOn.load());
    EXPECT_NE(GetCurrentThreadId(), thread.ranOn.load());
    EXPECT_EQ(thread.ranOn.load(), thread.idSeenInRun);
    EXPECT_EQ(thread.ranOn.load(), thread.id());
    EXPECT_FALSE(thread.runningHere());
}

TEST(Thread, DestructionWaitsForARunningThread)
{
    std::atomic<int> stage{0};
    auto thread = std::make_unique<StagedThread>(stage);
    thread->start();
    // Polls until run() has begun, giving up after 5000 tries, so the destruction below falls into
    // its 100 ms sleep.
    for (int i = 0; i < 5000 && stage == 0; ++i)
        Sleep(1);
    ASSERT_EQ(1, stage.load());
    thread.reset();
    // Stage 2 is set after that sleep, so seeing it here shows that destruction waited for run()
    // to finish.
    EXPECT_EQ(2, stage.load());
}

TEST(Thread, WaitWithoutAThreadIsAnError)
{
    Unstarted thread;
    try {
        thread.wait();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("ThreadNotStarted", e.what());
    }
}
