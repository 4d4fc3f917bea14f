// Transactions, groups and nested transactions: lifespan and expiry, ending, waiting, identity,
// weighted progress, names and disposal.
#include "TransactionTestSupport.h"

#include <thread>

namespace txtest {
namespace {

using TransactionTest = WithProject;

// The deadline of a zero lifespan has passed by the first read. The order counts: status() is
// called before listed(), because reading the status is what makes an expired transaction close,
// as the expired group test further down also relies on.
TEST_F(TransactionTest, LifespanZeroReadsAsClosed)
{
    ATL::CComPtr<IKV_Transaction> transaction = open(0);
    EXPECT_EQ(2, status(transaction));
    EXPECT_TRUE(listed().empty()) << "the expiry Close withdraws it";
}

// Each end method gets a fresh transaction, since a finished one cannot be ended again. The later
// Close and Cancel must still answer S_OK yet change nothing: after CloseWithError the status
// stays 4, not 2 or 3.
TEST_F(TransactionTest, EndingTwiceKeepsTheFirstEnd)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IKV_Transaction::*end)();
        LONG status;
    };
    for (const Case& c : {Case{&IKV_Transaction::Close, 2}, Case{&IKV_Transaction::Cancel, 3},
                          Case{&IKV_Transaction::CloseWithError, 4}}) {
        ATL::CComPtr<IKV_Transaction> transaction = open();
        EXPECT_EQ(1, status(transaction));
        // The outer parentheses are needed because a call binds tighter than the member pointer
        // operator.
        EXPECT_EQ(S_OK, ((*transaction).*c.end)());
        EXPECT_EQ(S_OK, transaction->Close());
        EXPECT_EQ(S_OK, transaction->Cancel());
        EXPECT_EQ(c.status, status(transaction));
    }
}

// Two ways out of the wait are told apart by time and by final status: 3 when another thread
// cancels, 2 when the deadline closes it. The 15000 ms limit lies far above the 200 ms delay and
// clearly below the 20000 ms lifespan, so a wait that ran to the deadline would fail the test.
TEST_F(TransactionTest, WaitForCompletionEndsWithTheTransactionOrAtItsDeadline)
{
    // Another thread closes it: the wait returns long before the deadline.
    ATL::CComPtr<IKV_Transaction> closedByOther = open(20000);
    std::thread closer([&] {
        // COM is initialized per thread, so the closer needs its own scope before it calls the
        // interface.
        comsupp::ScopedComInit com(COINIT_MULTITHREADED);
        Sleep(200);
        closedByOther->Cancel();
    });
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(S_OK, closedByOther->WaitForCompletion());
    // The lambda holds closedByOther by reference, and destroying a thread that is still joinable
    // terminates the process, so the join comes before anything can leave the scope.
    closer.join();
    EXPECT_LT(GetTickCount64() - start, 15000u);
    EXPECT_EQ(3, status(closedByOther));

    // Nobody ends it: the wait lasts to the deadline and leaves it closed, not cancelled.
    const ULONGLONG opened = GetTickCount64();
    ATL::CComPtr<IKV_Transaction> abandoned = open(300);
    EXPECT_EQ(S_OK, abandoned->WaitForCompletion());
    // The clock was read before open(), so the measured time includes the whole 300 ms lifespan.
    // The 20 ms of slack covers the coarse steps of GetTickCount64, usually 10 to 16 ms.
    EXPECT_GE(GetTickCount64() - opened, 280u);
    EXPECT_EQ(2, status(abandoned));
}

// Both groups are past their deadline and differ only in whether someone read their status. The
// read closes the first, which then refuses as an invalid parent; the second is still formally
// open and refuses because its lifespan has elapsed.
TEST_F(TransactionTest, ExpiredGroupRefusesNestedTransactions)
{
    ATL::CComPtr<IKV_Transaction> readFirst = openGroup(0);
    ATL::CComPtr<IKV_Transaction> unread = openGroup(0);
    // Longer than one usual timer step, so the deadline has passed for both groups whatever the
    // tick at which they were opened.
    Sleep(20);
    ATL::CComPtr<IKV_Transaction> child;
    EXPECT_EQ(2, status(readFirst));
    EXPECT_EQ(static_cast<HRESULT>(0x80045601), readFirst->CreateNestedTransaction(1.0, &child));
    EXPECT_EQ(L"Cannot create a new transaction because the parent transaction is invalid", errorDescription());
    EXPECT_EQ(static_cast<HRESULT>(0x80045F71), unread->CreateNestedTransaction(1.0, &child));
    EXPECT_EQ(L"Cannot create a new transaction because the lifespan has elapsed", errorDescription());
}

// A group hands out transactions with ids of their own, unlike an ordinary transaction, whose
// nested ones share its id. That is why closing one of them leaves the group at status 1.
TEST_F(TransactionTest, GroupMakesIndependentTransactionsWithItsRemainingLifespan)
{
    ATL::CComPtr<IKV_Transaction> group = openGroup(2000);
    ATL::CComPtr<IKV_Transaction> made = nested(group);
    ASSERT_TRUE(made);
    EXPECT_FALSE(same(group, made));
    EXPECT_FALSE(same(made, group));
    EXPECT_NE(transactionId(group), transactionId(made));
    // Ending it leaves the group open; it expires with what was left of the group's lifespan.
    ATL::CComPtr<IKV_Transaction> second = nested(group);
    ASSERT_TRUE(second);
    EXPECT_EQ(S_OK, made->Close());
    EXPECT_EQ(1, status(group));
    ATL::CComPtr<IKV_Transaction2> timed;
    second->QueryInterface(IID_IKV_Transaction2, reinterpret_cast<void**>(&timed));
    double estimate = 0.0;
    EXPECT_EQ(S_OK, timed->get_EstimatedRemainingTime(&estimate));
    // Lifespans are given in milliseconds and estimates in seconds. Without progress the estimate
    // is the remaining lifespan, so a transaction made from a 2000 ms group can show at most 2.0.
    EXPECT_GT(estimate, 0.0);
    EXPECT_LE(estimate, 2.0);
    // 2200 ms exceeds even the group's full 2000 ms, so the second transaction has expired however
    // late it was made.
    Sleep(2200);
    EXPECT_EQ(2, status(second));
}

// Sameness is equality of ids. A nested transaction carries its creator's id at any depth, so
// outer, child and grandchild match in both directions, while a second transaction of the same
// project does not.
TEST_F(TransactionTest, IdentityAcrossNestingAndClasses)
{
    ATL::CComPtr<IKV_Transaction> outer = open();
    ATL::CComPtr<IKV_Transaction> child = nested(outer);
    ATL::CComPtr<IKV_Transaction> grandchild = nested(child);
    ATL::CComPtr<IKV_Transaction> other = open();
    EXPECT_TRUE(same(outer, grandchild));
    EXPECT_TRUE(same(grandchild, outer));
    EXPECT_TRUE(same(child, grandchild));
    EXPECT_EQ(transactionId(outer), transactionId(grandchild));
    EXPECT_FALSE(same(outer, other));
    // Something that is no transaction is a different one; a missing argument is refused.
    EXPECT_FALSE(same(outer, RecordingCallback::create()));
    // Starts as true, the opposite of what the other comparisons that find no match would give;
    // only the returned code is checked here.
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(E_INVALIDARG, outer->IsSameTransaction(nullptr, &result));
    EXPECT_EQ(L"Invalid parameter.", errorDescription());
    EXPECT_EQ(E_INVALIDARG, outer->IsSameTransaction(other, nullptr));
}

// The own value of 0.9 counts only while there are no children. With the first child done and the
// second untouched the sum is 1.0 * 0.25 + 0.0 * 0.75 = 0.25.
TEST_F(TransactionTest, ProgressIsTheWeightedSumOfTheChildren)
{
    ATL::CComPtr<IKV_Transaction> transaction = open();
    EXPECT_EQ(S_OK, transaction->put_Progress(0.9));
    EXPECT_DOUBLE_EQ(0.9, progress(transaction));
    ATL::CComPtr<IKV_Transaction> done = nested(transaction, 0.25);
    ATL::CComPtr<IKV_Transaction> waiting = nested(transaction, 0.75);
    EXPECT_EQ(S_OK, done->put_Progress(1.0));
    EXPECT_DOUBLE_EQ(0.25, progress(transaction)) << "the own progress no longer counts";
    EXPECT_EQ(S_OK, waiting->put_Progress(0.5));
    // 1.0 * 0.25 + 0.5 * 0.75 = 0.25 + 0.375.
    EXPECT_DOUBLE_EQ(0.625, progress(transaction));
}

// The estimate comes from the transaction's own progress and the elapsed time: the whole lifespan
// at no progress, as much again as has elapsed at 0.5, and nothing at 1.0.
TEST_F(TransactionTest, EstimatedRemainingTimeFollowsTheOwnProgress)
{
    ATL::CComPtr<IKV_Transaction> transaction = open(8000);
    ATL::CComPtr<IKV_Transaction2> timed;
    ASSERT_EQ(S_OK, transaction->QueryInterface(IID_IKV_Transaction2, reinterpret_cast<void**>(&timed)));
    double remaining = 0.0;
    EXPECT_EQ(S_OK, timed->get_EstimatedRemainingTime(&remaining));
    EXPECT_NEAR(8.0, remaining, 1e-6) << "no progress: the whole lifespan";

    Sleep(300);
    EXPECT_EQ(S_OK, timed->put_Progress(0.5));
    double before = 0.0, after = 0.0;
    // Elapsed time is read on both sides of the estimate. At progress 0.5 the estimate equals the
    // elapsed time at the moment of its call, so it must fall between the two readings and no
    // tolerance is needed.
    EXPECT_EQ(S_OK, timed->get_ElapsedTime(&before));
    EXPECT_EQ(S_OK, timed->get_EstimatedRemainingTime(&remaining));
    EXPECT_EQ(S_OK, timed->get_ElapsedTime(&after));
    EXPECT_GE(before, 0.29);
    EXPECT_GE(remaining, before) << "at half the work, what is left is as long as what went";
    EXPECT_LE(remaining, after);

    EXPECT_EQ(S_OK, timed->put_Progress(1.0));
    EXPECT_EQ(S_OK, timed->get_EstimatedRemainingTime(&remaining));
    EXPECT_EQ(0.0, remaining);
    // A nested transaction answers with its parent's times.
    ATL::CComPtr<IKV_Transaction2> child;
    // The pointer returned by nested() is a temporary; the queried interface keeps its own
    // reference. The new child has made no progress, so the creator's get_Progress would now be 0,
    // yet the estimate stays 0.0 because it ignores the children.
    nested(transaction)->QueryInterface(IID_IKV_Transaction2, reinterpret_cast<void**>(&child));
    EXPECT_EQ(S_OK, child->get_EstimatedRemainingTime(&remaining));
    EXPECT_EQ(0.0, remaining);
}

// Depth counts the levels of names to join, and 0 gives the same as 1. Depth 5 on a chain of three
// stops at the last child, giving A:B:D. A new sibling replaces the first child as the one
// followed, so B and D drop out of the name.
TEST_F(TransactionTest, NameGoesDownTheCurrentChild)
{
    ATL::CComPtr<IKV_Transaction> transaction = open();
    EXPECT_EQ(S_OK, transaction->put_Name(ATL::CComBSTR(L"A")));
    ATL::CComPtr<IKV_Transaction> first = nested(transaction);
    EXPECT_EQ(S_OK, first->put_Name(ATL::CComBSTR(L"B")));
    ATL::CComPtr<IKV_Transaction> deeper = nested(first);
    EXPECT_EQ(S_OK, deeper->put_Name(ATL::CComBSTR(L"D")));
    EXPECT_EQ(L"A", name(transaction, 0));
    EXPECT_EQ(L"A", name(transaction, 1));
    EXPECT_EQ(L"A:B", name(transaction, 2));
    EXPECT_EQ(L"A:B:D", name(transaction, 5));
    ATL::CComPtr<IKV_Transaction> second = nested(transaction);
    EXPECT_EQ(S_OK, second->put_Name(ATL::CComBSTR(L"C")));
    EXPECT_EQ(L"A:C", name(transaction, 2)) << "the latest child is the current one";
}

// Ending a nested transaction ends its creator with the same status. Afterwards the two fail
// differently: the creator still reports status 4 and refuses new children as disposed, while the
// child cannot even report its status.
TEST_F(TransactionTest, NestedTransactionEndsItsCreatorAndFailsAfterDispose)
{
    ATL::CComPtr<IKV_Transaction> transaction = open();
    ATL::CComPtr<IKV_Transaction> child = nested(transaction);
    EXPECT_EQ(1, status(child));
    EXPECT_EQ(S_OK, child->CloseWithError());
    EXPECT_EQ(4, status(transaction));
    // The end disposed the creator and, with it, its children.
    LONG value = 0;
    EXPECT_EQ(static_cast<HRESULT>(0x80045F67), child->get_Status(&value));
    EXPECT_EQ(L"The object is not initialized properly", errorDescription());
    ATL::CComPtr<IKV_Transaction> grandchild;
    EXPECT_EQ(static_cast<HRESULT>(0x80045F67), child->CreateNestedTransaction(1.0, &grandchild));
    EXPECT_EQ(static_cast<HRESULT>(0x80045F69), transaction->CreateNestedTransaction(1.0, &grandchild));
    EXPECT_EQ(L"Transaction has been disposed", errorDescription());
}

// Dispose comes before the first status read, because a read would close a transaction with a zero
// lifespan. Once disposed, it accepts Cancel and the wait with S_OK but stays at 1, and a repeated
// Dispose succeeds too.
TEST_F(TransactionTest, DisposedWhileOpenStaysOpenAndIgnoresEnds)
{
    ATL::CComPtr<IKV_Transaction> transaction = open(0);
    ATL::CComPtr<IKV_Disposable> disposable;
    ASSERT_EQ(S_OK, transaction->QueryInterface(IID_IKV_Disposable, reinterpret_cast<void**>(&disposable)));
    EXPECT_EQ(S_OK, disposable->Dispose());
    EXPECT_EQ(S_OK, transaction->Cancel());
    EXPECT_EQ(S_OK, transaction->WaitForCompletion());
    EXPECT_EQ(1, status(transaction)) << "not even the passed deadline closes it";
    EXPECT_EQ(S_OK, disposable->Dispose());
}

TEST_F(TransactionTest, CloseOnErrorCanOnlyBeSwitchedOff)
{
    ATL::CComPtr<IKV_Transaction> transaction = open();
    // Before each read the flag holds the opposite of the expected value, so an output that was
    // never written cannot pass.
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(S_OK, transaction->get_CloseOnError(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    EXPECT_EQ(S_OK, transaction->DisableCloseOnError());
    EXPECT_EQ(S_OK, transaction->get_CloseOnError(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
}

// Late-bound callers see a single IDispatch, so every dispatch id must also tell which interface
// the member belongs to.
TEST_F(TransactionTest, OneDispatchServesAllThreeInterfaces)
{
    ATL::CComPtr<IKV_Transaction> transaction = open();
    ATL::CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, transaction->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    struct Case {
        const wchar_t* name;
        DWORD interfaceNumber;
    };
    for (const Case& c : {Case{L"Status", 1}, Case{L"ElapsedTime", 1}, Case{L"Dispose", 2}, Case{L"Id", 3}}) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << c.name;
        // The upper 16 bits hold the interface number and the lower 16 the member: an id of
        // 0x00030001 would give 3. ElapsedTime, called through IKV_Transaction2 elsewhere, shares
        // number 1 with Status.
        EXPECT_EQ(c.interfaceNumber, static_cast<DWORD>(id) >> 16) << c.name;
    }
    LPOLESTR idName[] = {const_cast<LPOLESTR>(L"Id")};
    DISPID id = 0;
    dispatch->GetIDsOfNames(IID_NULL, idName, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                     nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(transactionId(transaction), result.lVal);
}

} // namespace
} // namespace txtest
