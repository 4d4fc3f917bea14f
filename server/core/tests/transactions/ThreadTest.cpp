// The server thread wrapper: start, wait, exit code, and destruction on and off its own thread.
#include "ServerErrors.h"
#include "thread/Thread.h"

#include <ztk/auto_ptr.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class Body : public CKavrel::Thread {
public:
    std::atomic<int> runs{0};
    ztk::auto_ptr<Body> selfReference; // dropped inside run when set
    HANDLE holdUntil = nullptr;         // waited for first when set

protected:
    unsigned run() override
    {
        if (holdUntil)
            WaitForSingleObject(holdUntil, 10000);
        ++runs;
        selfReference.reset();
        return 7;
    }
};

TEST(ServerThread, RunsTheBodyOnceAndWaits)
{
    ztk::auto_ptr<Body> body(new Body);
    body->start();
    body->start(); // a second start does nothing
    body->wait();
    EXPECT_EQ(1, body->runs);
    EXPECT_NE(0u, body->threadId());
    EXPECT_NE(GetCurrentThreadId(), body->threadId());
}

TEST(ServerThread, WaitBeforeStartIsRefused)
{
    ztk::auto_ptr<Body> body(new Body);
    try {
        body->wait();
        FAIL() << "no exception";
    } catch (const CKavrel::EThread& error) {
        EXPECT_EQ(static_cast<HRESULT>(0x800456C4), error.code());
        EXPECT_STREQ(L"The thread is not started", static_cast<const wchar_t*>(error.message()));
    }
    // Destroying a never-started object neither waits nor closes anything.
}

TEST(ServerThread, LastReferenceDroppedOnItsOwnThread)
{
    // The body drops the only reference: the destructor runs on the thread and must not wait
    // for itself, so the thread ends.
    Body* body = new Body;
    body->selfReference = body;
    body->holdUntil = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = body->holdUntil;
    body->start();
    while (body->threadId() == 0)
        Sleep(1);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, body->threadId());
    ASSERT_TRUE(thread);
    SetEvent(go); // body is not touched after this
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    CloseHandle(go);
}

} // namespace
