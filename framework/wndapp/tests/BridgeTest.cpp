/*
 * Checks how messages posted to the application's sender reach recipients on the application's
 * thread. A post queues the message and wakes that thread with a thread message, unless a wake-up
 * is already pending. When any message loop of the thread retrieves the wake-up,
 * OnZMessageReceived runs and the queued messages are delivered. The tests compare three counts:
 * wake-ups retrieved, flushes started and messages received. Application and queue are shared, so
 * each test first empties the queue and then creates its recipient before posting.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Zfw/Mfc/App/Ids.h"
#include "Zfw/Mfc/App/WinApp.h"
#include "ZMsg/Recipient.h"

using Zfw::Mfc::App::Ids;
using Zfw::Mfc::App::WinApp;

namespace {

// Counts the deliveries the hook starts.
class BridgeApp : public WinApp {
public:
    BridgeApp() : WinApp("ZfwBridgeTest") {}
    void OnZMessageReceived(WPARAM wParam, LPARAM lParam) override
    {
        ++flushes;
        WinApp::OnZMessageReceived(wParam, lParam);
    }
    int flushes = 0;
};

BridgeApp theApp; // constructed on the main thread, which runs the tests

ZMsg::UID makeUid()
{
    ZMsg::UID uid;
    uid.createUID();
    return uid;
}

const ZMsg::UID g_uid = makeUid();

class CountingRecipient : public ZMsg::Recipient {
public:
    CountingRecipient() : ZMsg::Recipient(theApp.getMessageSender()) { addID(g_uid); }
    bool receive(const ztk::auto_ptr<ZMsg::Message>&, ZMsg::ResultRecipient*) override
    {
        // Wherever the post came from, delivery must happen on the application's thread.
        EXPECT_EQ(GetCurrentThreadId(), theApp.m_nThreadID);
        ++received;
        // The callback gets the count including the current message, so 1 means the first
        // delivery.
        if (onReceive)
            onReceive(received);
        return true;
    }
    int received = 0;
    std::function<void(int)> onReceive;
};

ztk::auto_ptr<ZMsg::Message> message()
{
    return new ZMsg::Message(g_uid);
}

// Retrieves every queued message of this thread (the hook runs for each); returns how many of
// them were wake-ups.
int pumpWakeUps()
{
    int wakeUps = 0;
    MSG msg;
    // Nothing is dispatched here. Delivery happens in the hook while PeekMessage runs, so the
    // recipient's count is up to date on return.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == Ids::MID_ZMESSAGE_RECEIVED)
            ++wakeUps;
    return wakeUps;
}

} // namespace

TEST(MessageBridge, TenWorkerPostsGiveOneWakeUpAndOneFlush)
{
    pumpWakeUps();
    CountingRecipient recipient;
    theApp.flushes = 0;
    std::thread worker([] {
        for (int i = 0; i < 10; ++i)
            theApp.getMessageSender().post(message(), nullptr);
    });
    // All ten posts are complete before this thread retrieves anything, so they share one wake-up,
    // and nothing has been received yet.
    worker.join();
    EXPECT_EQ(recipient.received, 0);
    EXPECT_EQ(pumpWakeUps(), 1);
    EXPECT_EQ(theApp.flushes, 1);
    EXPECT_EQ(recipient.received, 10);

    // Idle again: the next post wakes the thread once more.
    theApp.getMessageSender().post(message(), nullptr);
    EXPECT_EQ(pumpWakeUps(), 1);
    EXPECT_EQ(recipient.received, 11);
}

TEST(MessageBridge, PostFromARecipientDuringAFlushWakesOnceMore)
{
    pumpWakeUps();
    CountingRecipient recipient;
    recipient.onReceive = [](int count) {
        // Posting on the first delivery alone avoids an endless chain. The second message gets its
        // own wake-up, hence two wake-ups and two flushes.
        if (count == 1)
            theApp.getMessageSender().post(message(), nullptr);
    };
    theApp.flushes = 0;
    theApp.getMessageSender().post(message(), nullptr);
    EXPECT_EQ(pumpWakeUps(), 2);
    EXPECT_EQ(theApp.flushes, 2);
    EXPECT_EQ(recipient.received, 2);
}

TEST(MessageBridge, SendDeliversAtOnceWithoutWakeUp)
{
    pumpWakeUps();
    CountingRecipient recipient;
    EXPECT_TRUE(theApp.getMessageSender().send(message(), nullptr, false));
    EXPECT_EQ(recipient.received, 1);
    EXPECT_EQ(pumpWakeUps(), 0);
}

TEST(MessageBridge, PostsAreDeliveredWhileAMessageBoxRuns)
{
    pumpWakeUps();
    CountingRecipient recipient;
    std::atomic<bool> boxWasOpen{false};
    // Delivered inside the box's own loop; the recipient then closes the box.
    recipient.onReceive = [&](int) {
        HWND box = FindWindowA("#32770", "Bridge modal");
        boxWasOpen = box != nullptr;
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
    };
    // Waits up to 100 times 50 ms for the box, so that the post arrives while the main thread is
    // inside the box's loop and not before.
    std::thread worker([] {
        for (int i = 0; i < 100 && !FindWindowA("#32770", "Bridge modal"); ++i)
            Sleep(50);
        theApp.getMessageSender().post(message(), nullptr);
    });
    MessageBoxA(nullptr, "waiting for a post", "Bridge modal", MB_OK);
    worker.join();
    EXPECT_EQ(recipient.received, 1);
    EXPECT_TRUE(boxWasOpen);
}

TEST(MessageBridge, PostsAreDeliveredWhileAPopupMenuRuns)
{
    pumpWakeUps();
    CountingRecipient recipient;
    HWND owner = CreateWindowExA(0, "STATIC", "Bridge owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "Item");
    auto openMenu = [] {
        HWND window = FindWindowA("#32768", nullptr);
        return window && IsWindowVisible(window);
    };
    std::atomic<bool> menuWasOpen{false};
    // Delivered inside the menu's own loop; the recipient then ends the menu.
    recipient.onReceive = [&](int) {
        // EndMenu acts on the calling thread's menu, which works because the recipient runs on the
        // thread that is showing it.
        menuWasOpen = openMenu();
        EndMenu();
    };
    std::thread worker([&] {
        for (int i = 0; i < 100 && !openMenu(); ++i)
            Sleep(50);
        theApp.getMessageSender().post(message(), nullptr);
    });
    // A popup menu needs its owner in the foreground to behave properly.
    SetForegroundWindow(owner);
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, 0, owner, nullptr);
    worker.join();
    EXPECT_EQ(recipient.received, 1);
    EXPECT_TRUE(menuWasOpen);
    DestroyMenu(menu);
    DestroyWindow(owner);
    pumpWakeUps();
}

TEST(MessageBridge, AWakeUpThatCannotBePostedIsTriedAgainByTheNextPost)
{
    pumpWakeUps();
    CountingRecipient recipient;
    const DWORD guiThread = theApp.m_nThreadID;
    DWORD ended = 0;
    std::thread([&] { ended = GetCurrentThreadId(); }).join();
    // The failed wake-up must not count as pending, or later posts would wait for it in vain. The
    // first message stays queued, and the second post's single wake-up delivers both.
    theApp.m_nThreadID = ended; // a thread that is gone: PostThreadMessage fails
    theApp.getMessageSender().post(message(), nullptr);
    // Restored before pumping, because the recipient compares its thread with this id.
    theApp.m_nThreadID = guiThread;
    EXPECT_EQ(pumpWakeUps(), 0);
    EXPECT_EQ(recipient.received, 0);

    theApp.getMessageSender().post(message(), nullptr);
    EXPECT_EQ(pumpWakeUps(), 1);
    EXPECT_EQ(recipient.received, 2);
}
