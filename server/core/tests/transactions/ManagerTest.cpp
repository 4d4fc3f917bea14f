// The project's transaction manager in this process: the announced set, cancel-all, callbacks,
// the change queue and the monitor thread.
#include "TransactionTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace txtest {
namespace {

// Upper limit of a wait for a callback. The waits return as soon as the call is heard, so a large
// value costs time only when a test fails.
constexpr DWORD kHearMs = 10000;

class ManagerTest : public WithProject {
protected:
    // Registers a new callback; answer is what it returns from each OnNewTransaction, so a failure
    // code makes a client that reports errors.
    ATL::CComPtr<RecordingCallback> listen(HRESULT answer = S_OK)
    {
        ATL::CComPtr<RecordingCallback> callback = RecordingCallback::create(answer);
        EXPECT_EQ(S_OK, m_project->AddTransactionCallback(callback));
        return callback;
    }
};

TEST_F(ManagerTest, DisconnectedProjectRefusesTransactions)
{
    ASSERT_EQ(S_OK, state()->Disconnect());
    ATL::CComPtr<IKV_Transaction> transaction;
    // A refused create must leave the pointer null, which lets one variable serve both create
    // calls and the check after them.
    EXPECT_EQ(static_cast<HRESULT>(0x80045F39), m_project->CreateTransaction(1000, &transaction));
    EXPECT_EQ(L"The project is not connected", errorDescription());
    EXPECT_EQ(static_cast<HRESULT>(0x80045F39), m_project->CreateTransactionGroup(1000, &transaction));
    EXPECT_FALSE(transaction);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(E_INVALIDARG, m_project->GetTransactions(nullptr));
    EXPECT_EQ(L"The passed parameter is null", errorDescription());
}

TEST_F(ManagerTest, DisconnectCancelsEveryListedTransaction)
{
    ATL::CComPtr<IKV_Transaction> opened[] = {open(), open(), openGroup()};
    ATL::CComPtr<IKV_Transaction> closed = open();
    closed->Close();
    // Four were opened and one closed, so three remain listed.
    EXPECT_EQ(3u, listed().size());
    ASSERT_EQ(S_OK, state()->Disconnect());
    EXPECT_TRUE(listed().empty());
    for (IKV_Transaction* transaction : opened)
        EXPECT_EQ(3, status(transaction));
    // Cancelling gives status 3 to those still listed; the one closed before keeps its 2.
    EXPECT_EQ(2, status(closed));
}

TEST_F(ManagerTest, DisconnectEndsWithATransactionDisposedWhileOpen)
{
    ATL::CComPtr<IKV_Transaction> disposed = open();
    ATL::CComPtr<IKV_Transaction> other = open();
    ATL::CComPtr<IKV_Disposable> disposable;
    disposed->QueryInterface(IID_IKV_Disposable, reinterpret_cast<void**>(&disposable));
    ASSERT_EQ(S_OK, disposable->Dispose());
    // The disposed transaction stays in the list, so the cancel-all of Disconnect meets an entry
    // that it cannot turn to status 3. It must still empty the list and end.
    EXPECT_EQ(2u, listed().size()) << "Dispose alone does not withdraw it";

    // Run on another thread so that an endless cancel loop fails the test instead of hanging it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The detached thread may outlive the test, so it owns a reference to the project and shares
    // the done flag instead of using locals of the test.
    IFakeProjectState* project = state();
    project->AddRef();
    std::thread([project, done] {
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        project->Disconnect();
        *done = true;
        project->Release();
    }).detach();
    // Polls for at most 500 * 20 ms = 10 s.
    for (int i = 0; i < 500 && !*done; ++i)
        Sleep(20);
    ASSERT_TRUE(*done) << "Disconnect did not end";
    EXPECT_TRUE(listed().empty());
    // The disposed one leaves the list but keeps the open status 1.
    EXPECT_EQ(1, status(disposed));
    EXPECT_EQ(3, status(other));
}

TEST_F(ManagerTest, GroupTransactionsAreHeardButNeitherListedNorCancelled)
{
    ATL::CComPtr<RecordingCallback> callback = listen();
    ATL::CComPtr<IKV_Transaction> group = openGroup();
    ATL::CComPtr<IKV_Transaction> made = nested(group);
    const LONG madeId = transactionId(made);
    EXPECT_TRUE(callback->waitFor(madeId, 1, kHearMs)) << "its opening is reported";
    const auto listedNow = listed();
    // The group itself is listed, the transaction made from it is not, although the callback has
    // heard of it.
    ASSERT_EQ(1u, listedNow.size());
    EXPECT_EQ(transactionId(group), transactionId(listedNow[0]));

    ASSERT_EQ(S_OK, state()->Disconnect());
    EXPECT_EQ(3, status(group));
    // Disconnect works through the list, so the made transaction stays open and can still be
    // closed by its owner. That close is the second call about its id.
    EXPECT_EQ(1, status(made));
    EXPECT_EQ(S_OK, made->Close());
    EXPECT_TRUE(callback->waitFor(madeId, 2, kHearMs)) << "its end is reported";
}

TEST_F(ManagerTest, GroupTransactionOutlivingItsProjectReportsToNobody)
{
    ATL::CComPtr<IKV_Transaction> group = openGroup();
    ATL::CComPtr<IKV_Transaction> made = nested(group);
    m_project.Release(); // the project and its manager go
    EXPECT_FALSE(m_project);
    // Close has no manager left to report to and must still succeed and set status 2.
    EXPECT_EQ(S_OK, made->Close());
    EXPECT_EQ(2, status(made));
    EXPECT_EQ(S_OK, group->Cancel());
}

TEST_F(ManagerTest, EachCallbackHearsEachChangeOnce)
{
    ATL::CComPtr<RecordingCallback> twice = listen();
    EXPECT_EQ(S_OK, m_project->AddTransactionCallback(twice));
    ATL::CComPtr<RecordingCallback> failing = listen(E_FAIL);
    EXPECT_EQ(S_OK, m_project->AddTransactionCallback(nullptr)) << "null is not refused";

    ATL::CComPtr<IKV_Transaction> first = open();
    const LONG firstId = transactionId(first);
    // The opening must be heard before the close. Otherwise both changes could merge into one
    // queued entry, and the second call awaited below would never come.
    ASSERT_TRUE(twice->waitFor(firstId, 1, kHearMs));
    first->Close();
    ASSERT_TRUE(twice->waitFor(firstId, 2, kHearMs));
    EXPECT_TRUE(failing->waitFor(firstId, 2, kHearMs)) << "a failing callback keeps hearing";

    EXPECT_EQ(S_OK, m_project->RemoveTransactionCallback(twice));
    EXPECT_EQ(S_OK, m_project->RemoveTransactionCallback(twice)) << "absent is no error";
    ATL::CComPtr<IKV_Transaction> second = open();
    second->Close();
    // Waits for one call, not two, because the opening and the close of the second transaction may
    // be merged.
    EXPECT_TRUE(failing->waitFor(transactionId(second), 1, kHearMs));
    // Leaves time for an unwanted extra call to arrive, since the absence of a call cannot be
    // waited for.
    Sleep(300);
    EXPECT_EQ(2u, twice->countFor(firstId)) << "registered twice, heard once per change";
    EXPECT_EQ(0u, twice->countFor(transactionId(second))) << "removed once, heard no more";
}

TEST_F(ManagerTest, ChangesWhileTheMonitorIsBusyAreHeardOncePerTransaction)
{
    ATL::CComPtr<RecordingCallback> callback = listen();
    // Manual reset: once set it stays set, so it does not matter whether the monitor reaches its
    // wait before or after SetEvent.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> calls{0};
    callback->onCall([&](IKV_Transaction*) {
        // Only the first call blocks; calls about later transactions pass straight through.
        if (calls++ == 0)
            WaitForSingleObject(release, kHearMs);
    });
    ATL::CComPtr<IKV_Transaction> blocker = open();
    for (int i = 0; i < 500 && calls == 0; ++i)
        Sleep(10);
    // From here until SetEvent the monitor can deliver nothing, so the changes made below pile up
    // in the queue.
    ASSERT_EQ(1, calls) << "the monitor is inside the first call";

    // Opened and closed while the monitor waits: queued once, heard once, after it left the list.
    ATL::CComPtr<IKV_Transaction> quick = open();
    quick->Close();
    // The one still listed is the blocker; quick has left with its close.
    EXPECT_TRUE(listed().size() == 1);
    SetEvent(release);
    const LONG quickId = transactionId(quick);
    EXPECT_TRUE(callback->waitFor(quickId, 1, kHearMs));
    Sleep(300);
    const auto heard = callback->heard();
    EXPECT_EQ(1u, callback->countFor(quickId));
    for (const Heard& h : heard) {
        if (h.id == quickId) {
            // The callback reads the status when it is called. That is after the close, so it sees
            // 2 and never the open status 1.
            EXPECT_EQ(2, h.status);
        }
    }
    // The action refers to calls and release on this stack, so the project goes first and the
    // event handle after it.
    m_project.Release();
    CloseHandle(release);
}

TEST_F(ManagerTest, CallbacksRunOutsideEveryLock)
{
    // Inside each call, another thread uses the project and the transaction: it would wait for
    // ever if the monitor held any lock that these calls take.
    ATL::CComPtr<RecordingCallback> callback = listen();
    ATL::CComPtr<RecordingCallback> extra = RecordingCallback::create();
    std::atomic<int> blocked{0};
    std::atomic<int> checked{0};
    IKV_TransactionManager2* project = m_project;
    callback->onCall([&](IKV_Transaction* transaction) {
        // The check opens a transaction of its own, which is reported too. Without this limit each
        // check would cause the next one without end.
        if (checked++ >= 2)
            return; // the transactions that the check itself makes
        // Shared with the thread, because this call gives up after 250 * 20 ms = 5 s while a
        // blocked thread would still be running.
        auto done = std::make_shared<std::atomic<bool>>(false);
        transaction->AddRef();
        project->AddRef();
        IKV_TransactionCallback* other = extra;
        other->AddRef();
        // The raw pointers are captured by value. Each got its own reference above, which the
        // thread gives back at its end.
        std::thread([=] {
            comsupp::ScopedComInit com(COINIT_MULTITHREADED);
            LONG value = 0;
            transaction->get_Status(&value);
            SAFEARRAY* list = nullptr;
            if (SUCCEEDED(project->GetTransactions(&list)))
                SafeArrayDestroy(list);
            project->AddTransactionCallback(other);
            project->RemoveTransactionCallback(other);
            ATL::CComPtr<IKV_Transaction> more;
            if (SUCCEEDED(project->CreateTransaction(0, &more)))
                more->Close();
            *done = true;
            other->Release();
            project->Release();
            transaction->Release();
        }).detach();
        for (int i = 0; i < 250 && !*done; ++i)
            Sleep(20);
        // Counted instead of asserted here, since this runs on the monitor's thread; the test
        // checks the sum after its waits.
        if (!*done)
            ++blocked;
    });
    ATL::CComPtr<IKV_Transaction> transaction = open();
    EXPECT_TRUE(callback->waitFor(transactionId(transaction), 1, kHearMs));
    transaction->Close();
    EXPECT_TRUE(callback->waitFor(transactionId(transaction), 2, kHearMs));
    // Calls that start from now on no longer run the check, which refers to locals of this test.
    callback->onCall(nullptr);
    // checked also counts the calls that returned early, so it may well be above 2.
    EXPECT_GE(checked, 2);
    EXPECT_EQ(0, blocked);
    m_project.Release(); // stops the monitor before the locals of the check go
    Sleep(500);
}

TEST_F(ManagerTest, DestroyingTheProjectStopsItsMonitor)
{
    ATL::CComPtr<RecordingCallback> callback = listen();
    open()->Close();
    // Measures the release alone. It has to stop the monitor, and a stop that goes unnoticed would
    // show as a long release.
    const ULONGLONG start = GetTickCount64();
    m_project.Release();
    EXPECT_LT(GetTickCount64() - start, 5000u) << "the monitor noticed its stop";
}

} // namespace
} // namespace txtest
