// The GUI thread's OLE message filter: what it answers COM, when it asks the user, and the
// filter AfxOleInit registers per thread.
#include <afxole.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts the dialogs instead of showing them; the busy one answers as told.
class CountingFilter : public COleMessageFilter
{
public:
    // Returned by OnBusyDialog in place of a user's choice; set it before the call under test.
    int busyAnswer = retry;
    int busyDialogs = 0;
    int notRespondingDialogs = 0;

protected:
    int OnBusyDialog(HTASK) override
    {
        ++busyDialogs;
        return busyAnswer;
    }
    void OnNotRespondingDialog(HTASK) override { ++notRespondingDialogs; }
};

} // namespace

TEST(OleMessageFilter, RejectedCallsAreRetriedAndTheBusyDialogComesOnlyWhenEnabledAndLate)
{
    // COM reads the result of RetryRejectedCall as a number: -1 cancels the call, 0 to 99 retries
    // at once, and 100 or more is the wait in milliseconds before the retry.
    const DWORD cancelCall = static_cast<DWORD>(-1);
    struct Case
    {
        const char* what;
        BOOL busyDialog;
        DWORD rejectType;
        DWORD waited;
        int answer;
        DWORD expected;
        int dialogs;
    } cases[] = {
        {"refused outright", TRUE, SERVERCALL_REJECTED, 0, COleMessageFilter::retry, cancelCall, 0},
        {"busy, early", TRUE, SERVERCALL_RETRYLATER, 100, COleMessageFilter::retry, COleMessageFilter::retryDelay, 0},
        {"busy, late, user retries", TRUE, SERVERCALL_RETRYLATER, COleMessageFilter::busyDelay,
         COleMessageFilter::retry, 0, 1},
        {"busy, late, user cancels", TRUE, SERVERCALL_RETRYLATER, 60000, COleMessageFilter::cancel, cancelCall, 1},
        {"busy, late, dialog off: waits on", FALSE, SERVERCALL_RETRYLATER, 600000, COleMessageFilter::cancel,
         COleMessageFilter::retryDelay, 0},
    };
    for (const Case& c : cases)
    {
        // A new filter for each row starts the dialog count at zero.
        CountingFilter filter;
        filter.EnableBusyDialog(c.busyDialog);
        filter.busyAnswer = c.answer;
        EXPECT_EQ(c.expected, filter.GetMessageFilter()->RetryRejectedCall(nullptr, c.waited, c.rejectType)) << c.what;
        EXPECT_EQ(c.dialogs, filter.busyDialogs) << c.what;
    }
}

TEST(OleMessageFilter, WaitingCallsTellTheUserOnlyWhenEnabledAndLate)
{
    CountingFilter filter;
    EXPECT_TRUE(filter.IsBusyDialogEnabled());
    EXPECT_TRUE(filter.IsNotRespondingDialogEnabled());
    IMessageFilter* com = filter.GetMessageFilter();
    EXPECT_EQ(static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS), com->MessagePending(nullptr, 100, PENDINGTYPE_TOPLEVEL));
    EXPECT_EQ(0, filter.notRespondingDialogs);
    // Exactly at the delay already counts as late. The return value stays the same with or without
    // the dialog.
    EXPECT_EQ(static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS),
              com->MessagePending(nullptr, COleMessageFilter::notRespondingDelay, PENDINGTYPE_TOPLEVEL));
    EXPECT_EQ(1, filter.notRespondingDialogs);
    filter.EnableNotRespondingDialog(FALSE);
    // Well past the delay, so only the switch keeps the count at 1.
    com->MessagePending(nullptr, 60000, PENDINGTYPE_TOPLEVEL);
    EXPECT_EQ(1, filter.notRespondingDialogs);
    EXPECT_EQ(static_cast<DWORD>(SERVERCALL_ISHANDLED), com->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr));
}

TEST(OleMessageFilter, AfxOleInitRegistersOneFilterPerThread)
{
    // A thread of its own starts without a filter and leaves the test runner's thread alone. A
    // failing ASSERT returns from the lambda only, so the join still happens.
    std::thread([] {
        EXPECT_EQ(nullptr, AfxOleGetMessageFilter());
        ASSERT_TRUE(AfxOleInit());
        COleMessageFilter* filter = AfxOleGetMessageFilter();
        ASSERT_NE(nullptr, filter);
        // A second call succeeds and keeps the first filter, settings included.
        EXPECT_TRUE(AfxOleInit());
        EXPECT_EQ(filter, AfxOleGetMessageFilter());
        filter->EnableBusyDialog(FALSE);
        EXPECT_FALSE(AfxOleGetMessageFilter()->IsBusyDialogEnabled());

        // COM holds it as the thread's filter: taking it away gives it back.
        IMessageFilter* registered = nullptr;
        ASSERT_EQ(S_OK, CoRegisterMessageFilter(nullptr, &registered));
        EXPECT_EQ(filter->GetMessageFilter(), registered);
        // Puts the filter back before the reference that COM handed over is released.
        CoRegisterMessageFilter(registered, nullptr);
        if (registered)
            registered->Release();

        // A new thread sees no filter although its parent has one.
        std::thread([] { EXPECT_EQ(nullptr, AfxOleGetMessageFilter()); }).join();
        // One for each of the two AfxOleInit calls.
        OleUninitialize();
        OleUninitialize();
    }).join();
}
