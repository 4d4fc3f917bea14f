// The transaction monitor, the items of the status bar and its panes over a real connected
// project of CKavrel.exe (out of process) on the test's own boardsim.exe; transactions made by
// the test in that project.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "ShellServices.h"
#include "StatusBarTransaction.h"
#include "TestApp.h"
#include "TransactionItems.h"
#include "TransactionMonitor.h"
#include "TransactionPanes.h"

using Kavrel6StatusBar::ItemCopy;
using Kavrel6StatusBar::TransactionItems;

namespace {

// One board and one connected project serve all tests here. Transactions a test leaves open would
// therefore show up in the counts of the tests after it.
class Board : public testing::Environment {
public:
    void SetUp() override
    {
        theApp.startShell();
        // The board comes first because the chip database written next holds its data port.
        board = std::make_unique<appkavreltest::SimulatedBoard>();
        appkavreltest::writeChipDatabase(theApp.dataFolder(), board->dataPort());
        // A CKavrel.exe left over from an earlier run has to be gone before the project loads its
        // settings.
        appkavreltest::waitForServerToLeave();
        const std::string file = theApp.dataFolder() + "\\board.kv7-cfg";
        appkavreltest::writeSettingsFile(file);
        ShellServices::shellProject()->loadSettingsFile(file);
    }
    void TearDown() override
    {
        // The project goes before the board, so the server can still reach its board while it
        // shuts down. The board is reset only after the wait for the server to leave.
        theApp.getProject()->shutdown();
        EXPECT_TRUE(appkavreltest::serverLeft(30)) << "CKavrel.exe still runs after the shell project's shutdown";
        board.reset();
    }

    // Static because googletest owns the environment object through a plain pointer. TearDown
    // resets it explicitly, so the board does not live on until static destruction.
    static inline std::unique_ptr<appkavreltest::SimulatedBoard> board;
};

// Registered while statics are initialised. googletest takes ownership, then runs SetUp before the
// first test and TearDown after the last.
testing::Environment* const board = testing::AddGlobalTestEnvironment(new Board);

IKV_ProjectPtr coreProject()
{
    return ShellServices::coreProject();
}

IKV_TransactionPtr newTransaction()
{
    // The manager is another interface of the project object, so this construction queries the
    // project for it.
    IKV_TransactionManagerPtr manager(coreProject());
    IKV_TransactionPtr transaction;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failure the caller gets whatever the call left in the pointer, normally null.
    EXPECT_EQ(manager->CreateTransaction(60000, &transaction), S_OK);
    return transaction;
}

// Keeps what the monitor reports: the tick of each call and the size of its list.
class RecordingListener : public TransactionListener {
public:
    // Runs on the monitor's thread while the test reads from its own, hence the lock. The count
    // goes up after the entry is stored, so a test that sees count at 3 finds at least three
    // entries in taken().
    void onTransactions(const TransactionList& list) override
    {
        std::lock_guard<std::mutex> locked(lock);
        calls.push_back({GetTickCount(), list.size(), GetCurrentThreadId()});
        ++count;
    }
    struct Call {
        DWORD tick;
        size_t size;
        DWORD thread;
    };
    // Returns a copy, so a test can walk the calls while the monitor goes on adding to them.
    std::vector<Call> taken()
    {
        std::lock_guard<std::mutex> locked(lock);
        return calls;
    }
    // Atomic so that wait conditions can poll it without taking the lock.
    std::atomic<int> count{0};

private:
    std::mutex lock;
    std::vector<Call> calls;
};

// Runs the thread's messages until the condition holds or the seconds are up.
bool pumpUntil(const std::function<bool()>& condition, int seconds = 10)
{
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 512 ms.
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(seconds) * 1000;) {
        if (condition())
            return true;
        MSG msg;
        // COM delivers calls into a single-threaded apartment as window messages, so a wait that
        // only slept would block them. The queue is emptied before the condition is looked at
        // again.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(20);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

// A project of the test's own, free-threaded, that counts what the monitor asks of it: its
// connection state, its transaction manager and the manager's list, which can fail.
class PolledProject : public IKV_Project, public IKV_TransactionManager {
public:
    // With the free-threaded marshaler other threads of the process get the direct pointer, so the
    // monitor's calls do not depend on the test pumping messages. The cast picks one of the two
    // IUnknown bases, which would otherwise be ambiguous.
    PolledProject() { CoCreateFreeThreadedMarshaler(static_cast<IKV_Project*>(this), &marshaler); }
    ~PolledProject()
    {
        if (marshaler)
            marshaler->Release();
    }

    // The flags and counters are atomic because the test sets and reads them while the monitor's
    // thread is calling in.
    std::atomic<bool> connected{false};
    std::atomic<bool> listFails{false};
    std::atomic<int> connectionQueries{0};
    std::atomic<int> managerQueries{0};
    std::atomic<int> listQueries{0};

    // IUnknown is always answered with the IKV_Project base, since COM identity requires the same
    // pointer at each request.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IKV_Project))
            *object = static_cast<IKV_Project*>(this);
        else if (iid == __uuidof(IKV_TransactionManager)) {
            // Asking for the manager is a query on the project, so this is where that request can
            // be counted.
            ++managerQueries;
            *object = static_cast<IKV_TransactionManager*>(this);
        } else if (iid == IID_IMarshal && marshaler)
            return marshaler->QueryInterface(iid, object);
        if (!*object)
            return E_NOINTERFACE;
        // Reached only for the object's own interfaces. The marshaler branch has already returned,
        // with the reference taken by the marshaler's own QueryInterface.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // Never deletes: the object is a local of the test and its count starts at 1. It is declared
    // before the monitor, so it is destroyed after it.
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    STDMETHODIMP IsConnected(VARIANT_BOOL* answer) override
    {
        ++connectionQueries;
        *answer = connected ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetTransactions(SAFEARRAY** transactions) override
    {
        // Counted before the outcome is chosen, so failing passes count as well. A good answer is
        // an empty array that the caller has to destroy.
        ++listQueries;
        *transactions = listFails ? nullptr : SafeArrayCreateVector(VT_VARIANT, 0, 0);
        return listFails ? E_FAIL : S_OK;
    }

    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent*) override { return E_NOTIMPL; }
    STDMETHODIMP GetElectronicComponent(BSTR, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponents(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Connect() override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
    STDMETHODIMP Save(SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP AddWeakReference() override { return E_NOTIMPL; }
    STDMETHODIMP RemoveWeakReference() override { return E_NOTIMPL; }
    STDMETHODIMP CreateObject(BSTR, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceUid(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateTransaction(long, IKV_Transaction**) override { return E_NOTIMPL; }
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }

private:
    std::atomic<ULONG> references{1};
    IUnknown* marshaler = nullptr;
};

TransactionList listOf(std::initializer_list<IKV_Transaction*> transactions)
{
    TransactionList list;
    for (IKV_Transaction* transaction : transactions)
        list.emplace_back(transaction);
    return list;
}

} // namespace

TEST(TransactionMonitor, WithoutProjectReportsEmptyListsFirstAfter200MsThenEvery700)
{
    RecordingListener listener;
    TransactionMonitor monitor(&listener);
    const DWORD started = GetTickCount();
    monitor.start(nullptr);
    // Fatal on timeout, because the checks below index into the recorded calls.
    ASSERT_TRUE(pumpUntil([&] { return listener.count >= 3; }));
    monitor.stop();
    const auto calls = listener.taken();
    // The bounds leave room for timer grain and thread start. A first report 200 ms after the
    // start passes, while one that came only after the 700 ms wait would miss the upper bound of
    // 600.
    EXPECT_GE(calls[0].tick - started, 150u);
    EXPECT_LT(calls[0].tick - started, 600u) << "the first pass comes after the sleep, not after the wait";
    for (size_t index = 1; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index].size, 0u);
        EXPECT_GE(calls[index].tick - calls[index - 1].tick, 600u);
        EXPECT_NE(calls[index].thread, GetCurrentThreadId());
    }
    const int after = listener.count;
    // Longer than the 700 ms between passes, so a thread that was still running would have
    // reported again.
    Sleep(800);
    EXPECT_EQ(listener.count, after) << "nothing after stop";
    monitor.stop();  // idle: nothing to do
}

TEST(TransactionMonitor, AConnectedProjectReportsItsOpenTransactionsAndARestartFollowsAnother)
{
    RecordingListener listener;
    TransactionMonitor monitor(&listener);
    monitor.start(coreProject());
    ASSERT_TRUE(pumpUntil([&] { return listener.count >= 1; }));
    EXPECT_EQ(listener.taken().back().size, 0u) << "none open yet";

    IKV_TransactionPtr first = newTransaction();
    IKV_TransactionPtr second = newTransaction();
    // back() is valid because the wait above has already seen one report.
    ASSERT_TRUE(pumpUntil([&] { return listener.taken().back().size == 2; }));
    first->Close();
    ASSERT_TRUE(pumpUntil([&] { return listener.taken().back().size == 1; }));

    // start on a running monitor ends the old thread first: one reporting thread at a time.
    monitor.start(nullptr);
    // Taken once start has returned, so the entry at before - 1 is the old thread's last one; the
    // new thread sleeps 200 ms before it reports.
    const size_t before = listener.taken().size();
    ASSERT_TRUE(pumpUntil([&] { return listener.taken().size() >= before + 2; }));
    const auto calls = listener.taken();
    // The second transaction is still open in the real project, so an empty list shows that the
    // monitor no longer follows it.
    EXPECT_EQ(calls.back().size, 0u);
    EXPECT_NE(calls.back().thread, calls[before - 1].thread);
    monitor.stop();
    // Closed for the sake of later tests, which share this project and expect to start with none
    // open.
    second->Close();
}

TEST(TransactionMonitor, ADisconnectedProjectIsOnlyAskedWhetherItIsConnectedAndReportsEmptyLists)
{
    PolledProject project;
    RecordingListener listener;
    TransactionMonitor monitor(&listener);
    monitor.start(&project);
    ASSERT_TRUE(pumpUntil([&] { return listener.count >= 2; }));
    // Stopped before the counters are read, so they no longer change between the checks.
    monitor.stop();
    for (const auto& call : listener.taken())
        EXPECT_EQ(call.size, 0u);
    EXPECT_GE(project.connectionQueries, 2);
    EXPECT_EQ(project.managerQueries, 0);
    EXPECT_EQ(project.listQueries, 0);
}

TEST(TransactionMonitor, APassWhoseListFailsReportsNothingAndTheNextGoodPassReports)
{
    PolledProject project;
    project.connected = true;
    project.listFails = true;
    RecordingListener listener;
    TransactionMonitor monitor(&listener);
    monitor.start(&project);
    // Waits on the project's counter because failed passes make no report to wait for. When the
    // third query is counted, the two before it have been answered, so a wrong report would have
    // had time to arrive.
    ASSERT_TRUE(pumpUntil([&] { return project.listQueries >= 3; }));
    EXPECT_EQ(listener.count, 0) << "a failed pass is no empty list";
    project.listFails = false;
    ASSERT_TRUE(pumpUntil([&] { return listener.count >= 1; }));
    monitor.stop();
    EXPECT_EQ(listener.taken().back().size, 0u);
}

// The merge by hand, with chosen tick counts: added at the first listing pass, kept 1 to
// about 1.7 s after a pass first saw it closed, re-added while the core still lists it.
TEST(TransactionItems, MergeCopyAndShownItem)
{
    IKV_TransactionPtr a = newTransaction();
    IKV_TransactionPtr b = newTransaction();
    TransactionItems items;
    items.merge(listOf({a, b}), 1000);
    ASSERT_EQ(items.count(), 2u);
    ItemCopy copy = items.copy();
    ASSERT_EQ(copy.size(), 2u);
    // The order depends on pointer values, so either a or b may come first. That is why the next
    // checks compare with copy[0] and not with a named transaction.
    EXPECT_LT(copy[0].identity.GetInterfacePtr(), copy[1].identity.GetInterfacePtr()) << "ordered by identity";
    EXPECT_FALSE(Kavrel6StatusBar::shownItem(copy, 1000)) << "first seen in this tick: not shown yet";
    EXPECT_EQ(Kavrel6StatusBar::shownItem(copy, 1001), copy[0].item) << "a tie goes to the first in order";

    // Another proxy of the same transaction matches its item.
    items.merge(listOf({a, b, a}), 1700);
    EXPECT_EQ(items.count(), 2u);
    IKV_TransactionPtr c = newTransaction();
    items.merge(listOf({a, b, c}), 2400);
    EXPECT_EQ(items.count(), 3u);
    // copy() gives a snapshot, so it has to be taken again to contain c. The lambda below captures
    // the variable by reference and sees the new content.
    copy = items.copy();
    const auto itemOf = [&copy](IKV_Transaction* t) {
        // COM gives one IUnknown pointer per object however it was reached, so identities can be
        // compared where interface pointers might differ.
        const FrameCommon::UnknownPtr identity(t);
        for (const auto& entry : copy)
            if (entry.identity.GetInterfacePtr() == identity.GetInterfacePtr())
                return entry.item;
        return Kavrel6StatusBar::ItemRef();
    };
    EXPECT_EQ(itemOf(c)->created, 2400u);
    // At 2401 a and b are 1401 ms old and c is 1 ms old, so an item created at 1000 wins.
    EXPECT_EQ(Kavrel6StatusBar::shownItem(copy, 2401)->created, 1000u) << "the oldest is shown";

    a->Close();
    // The passes build on each other and must run in this order. The first notes the close at
    // 3000; at 3999 the difference is 999 and a stays, at 4000 it is 1000 and a goes.
    struct Pass {
        DWORD now;
        TransactionList list;
        size_t count;
        const char* what;
    } passes[] = {
        {3000, listOf({b, c}), 3, "closed seen: closedAt 3000"},
        {3999, listOf({b, c}), 3, "999 ms after: kept"},
        {4000, listOf({b, c}), 2, "more than 999 ms: gone"},
    };
    for (const Pass& pass : passes) {
        items.merge(pass.list, pass.now);
        EXPECT_EQ(items.count(), pass.count) << pass.what;
    }
    // Still listed by the core after its close: dropped, then back as a new item.
    b->Close();
    items.merge(listOf({b, c}), 5000);
    // The pass at 5000 notes b as closed. 1000 ms later b is dropped and not added again in the
    // same pass, which leaves c alone; only the pass at 6100 takes b for a new transaction.
    items.merge(listOf({b, c}), 6000);
    EXPECT_EQ(items.count(), 1u) << "expired and dropped while still listed";
    items.merge(listOf({b, c}), 6100);
    EXPECT_EQ(items.count(), 2u) << "added again";
    // With c closed too, the real project has no open transaction left for the pane test, which
    // expects to start at 0.
    c->Close();
}

TEST(TransactionPanes, CountFollowsTheProjectOnePaneForEveryRequestAndUnlinkedAfterwards)
{
    Zfw::Mfc::StatusBarItem::ItemSet first;
    Zfw::Mfc::StatusBarItem::ItemSet second;
    TransactionPanes::addTo(first);
    TransactionPanes::addTo(second);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin(),
                           [](const auto& x, const auto& y) { return x.get() == y.get(); }))
        << "the same panes at every request";
    // A plain pointer that owns nothing; the sets keep the pane alive until they are cleared
    // below.
    auto* number = dynamic_cast<Kavrel6StatusBar::StatusBarItemTransactionNumber*>(std::next(first.begin())->get());
    ASSERT_TRUE(number);
    EXPECT_EQ(first.begin()->get()->getID(), 1500u);
    EXPECT_EQ(number->getID(), 1600u);
    EXPECT_EQ(first.begin()->get()->getWidth(nullptr), 250u);
    TransactionPanes::followProject();
    // Checked without pumping: the pane must read 0 at once, before a pass has had time to report.
    EXPECT_EQ(std::string(number->getText().c_str()), "0");
    IKV_TransactionPtr running = newTransaction();
    EXPECT_TRUE(pumpUntil([&] { return std::string(number->getText().c_str()) == "1"; }));
    running->Close();
    // Five seconds cover the wait of up to 700 ms for the pass that notices the close, plus the
    // time a closed item is kept.
    EXPECT_TRUE(pumpUntil([&] { return std::string(number->getText().c_str()) == "0"; }, 5)) << "gone 1 to 1.7 s later";

    // The sets hold references to both panes. They are emptied first, or the transaction pane
    // would outlive release().
    first.clear();
    second.clear();
    // Keeps the number pane usable past release(), so that its text can still be asked for.
    const ztk::auto_ptr<Kavrel6StatusBar::StatusBarItemTransactionNumber> kept(number);
    TransactionPanes::release();
    // Empty text and not 0: the pane tells having no source apart from a count of none.
    EXPECT_EQ(std::string(kept->getText().c_str()), "") << "unlinked once the transaction pane is gone";
}
