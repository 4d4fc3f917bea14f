// A client lets go of its last reference to a server object while a call on it still runs (one
// thread waits on a transaction, another releases the transaction), then activates again. Under
// Wine 8 the server's thread that ran the call destroyed the object's stub at the call's end,
// unregistered the interface from RPC as its last stub and waited for the calls on it to end (its
// own among them), holding the lock that every marshalling takes: the next activation's class
// object was never marshalled, and the server never answered again.
#include "CKavrelExe7.h"
#include "ServerPointers.h"
#include "ServerTestSupport.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr int kRounds = 12;
constexpr LONG kLifespanMs = 800;     // how long the waiting call runs
constexpr DWORD kAnswerLimitMs = 20000; // a server that does not answer by then is stuck

// Runs the COM work on a thread of its own and waits for it at most timeoutMs; nothing when it
// did not end (the thread is left to end with the process, holding the state it shares).
std::optional<HRESULT> bounded(std::function<HRESULT()> work, DWORD timeoutMs)
{
    struct Shared {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HRESULT result = E_PENDING;
        ~Shared() { CloseHandle(done); }
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        shared->result = work();
        SetEvent(shared->done);
    }).detach();
    if (WaitForSingleObject(shared->done, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    return shared->result;
}

HRESULT activateAndCall()
{
    IKV_CKavrelPtr app;
    HRESULT hr = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                  reinterpret_cast<void**>(&app));
    if (FAILED(hr))
        return hr;
    IKV_ProjectRepositoryPtr repository;
    return app->GetRepository(0x06030000, &repository);
}

// Ends a stuck server, so that the calls waiting on it fail and the test can end.
void endStuckServer()
{
    if (HANDLE server = servertest::openNewestServer()) {
        HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, GetProcessId(server));
        if (killer) {
            TerminateProcess(killer, 1);
            CloseHandle(killer);
        }
        WaitForSingleObject(server, 10000);
        CloseHandle(server);
    }
}

TEST(ReleaseDuringCall, TheLastReleaseOfAnInterfaceWhileACallOnItRunsLeavesTheServerAnswering)
{
    servertest::waitUntilNoServerRuns();
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IKV_CKavrelPtr app;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                     reinterpret_cast<void**>(&app)));
    HANDLE server = servertest::openNewestServer();
    ASSERT_TRUE(server);
    IKV_ProjectRepositoryPtr repository;
    ASSERT_EQ(S_OK, app->GetRepository(0x06030000, &repository));

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        IKV_ProjectPtr project;
        ASSERT_EQ(S_OK, repository->CreateProject(&project));
        ASSERT_EQ(S_OK, project->Connect()) << "transactions are made in a connected project";
        const IKV_TransactionManagerPtr manager(project);
        ASSERT_TRUE(manager);
        IKV_Transaction* transaction = nullptr;
        ASSERT_EQ(S_OK, manager->CreateTransaction(kLifespanMs, &transaction));

        // The waiting call uses the pointer without a reference of its own: the release below
        // is the last one, and reaches the server while the call runs there. What the call
        // answers is the client's affair (its proxy went meanwhile); it ends in the server
        // after the lifespan.
        HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread waiter([&] {
            bounded(
                [transaction, waiting] {
                    SetEvent(waiting);
                    return transaction->WaitForCompletion();
                },
                kLifespanMs + 2000);
        });
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waiting, 10000));
        CloseHandle(waiting);
        // The call is on its way: a quarter of its time later it runs in the server.
        Sleep(kLifespanMs / 4);
        transaction->Release();

        // Another activation while the call ends, and one after it.
        const std::optional<HRESULT> during = bounded(activateAndCall, kAnswerLimitMs);
        waiter.join();
        const std::optional<HRESULT> after = bounded(activateAndCall, kAnswerLimitMs);
        if (!during || !after) {
            endStuckServer();
            FAIL() << "the server stopped answering after the last release of the transaction during its call";
        }
        EXPECT_EQ(S_OK, *during);
        EXPECT_EQ(S_OK, *after);
        EXPECT_EQ(S_OK, project->Disconnect());
    }

    repository = nullptr;
    app = nullptr;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 30000)) << "the server leaves on idle";
    CloseHandle(server);
}

} // namespace
