// The application's loop and the window layer in hidden windows: map dispatch, exceptions
// handed over to a guard around Run, idle time, the handle map, thread messages, self-deleting
// windows, command lines, reflection and modal loops.
#include <afxwin.h>
#include <afx/EnterIdle.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Exercises message maps, the application loop and the handle map with windows that mostly stay
// hidden, by sending or posting messages directly. The window classes record what their handlers
// receive, and the tests compare those records with exact expectations. IdleApp ties a window to
// Run: the loop ends when its main window closes, when a quit message arrives or when a handler
// throws. Modal loops work in a similar way, but end through EndModalLoop, whose value becomes the
// result of RunModalLoop.
const UINT kPingMessage = RegisterWindowMessageA("MfcWindowTest.Ping");
constexpr UINT kButtonId = 101;
constexpr UINT kComboId = 102;
constexpr UINT kCheckListId = 103;

// A window that records what its handlers saw; the test app's main window.
class RecordingWnd : public CWnd
{
public:
    std::vector<std::string> events;
    // Zero stands for no timer yet, so the tests use nonzero timer ids.
    UINT_PTR lastTimer = 0;
    bool throwOnTimer = false;

    BOOL CreateHidden()
    {
        return CreateEx(0, nullptr, "recording", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs)
    {
        events.push_back("create");
        // The base result lets creation go on; -1 from this handler would make CreateEx fail.
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        lastTimer = id;
        // Stops the timer before anything can throw, so it ticks once and no later tick disturbs
        // the test after an exception.
        KillTimer(id);
        events.push_back("timer");
        if (throwOnTimer)
            throw std::runtime_error("timer failed");
    }
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM)
    {
        events.push_back("ping " + std::to_string(wParam));
        return 42;
    }
    afx_msg BOOL OnNcActivate(BOOL active)
    {
        events.push_back(std::string("ncactivate ") + (active ? "on" : "off"));
        // The two directions answer differently on purpose: passing "on" to the base gives TRUE,
        // while "off" skips it and gives FALSE, which shows that the handler's own answer gets
        // back to the sender.
        return active ? CWnd::OnNcActivate(active) : FALSE;
    }
    afx_msg void OnChildActivate()
    {
        events.push_back("childactivate");
        CWnd::OnChildActivate();
    }
    afx_msg void OnButton() { events.push_back("button"); }
    afx_msg void OnComboChange() { events.push_back("combo"); }
    afx_msg void OnCheckChange() { events.push_back("check"); }
    DECLARE_MESSAGE_MAP()
};

// The control entries match on notification code and control id together, so the tests must create
// their controls with these ids to reach the handlers.
BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_NCACTIVATE()
    ON_WM_CHILDACTIVATE()
    ON_REGISTERED_MESSAGE(kPingMessage, OnPing)
    ON_BN_CLICKED(kButtonId, OnButton)
    ON_CBN_SELCHANGE(kComboId, OnComboChange)
    ON_CONTROL(CLBN_CHKCHANGE, kCheckListId, OnCheckChange)
END_MESSAGE_MAP()

// An application whose idle handler notes whether the main window existed.
class IdleApp : public CWinApp
{
public:
    IdleApp() : CWinApp("MfcWindowTest") {}
    int idleCalls = 0;
    bool idleWithoutMainWindow = false;
    bool closeOnIdle = false;
    // Checks for a missing main window first, which also keeps the close branch from using a null
    // pointer. WM_CLOSE is posted so that the loop itself handles it, and FALSE asks for no
    // further idle call until another message has come.
    BOOL OnIdle(LONG count) override
    {
        ++idleCalls;
        if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
            idleWithoutMainWindow = true;
        else if (closeOnIdle)
            m_pMainWnd->PostMessage(WM_CLOSE);
        CWinApp::OnIdle(count);
        return FALSE;
    }
};

TEST(MfcWindow, TimerAndRegisteredMessageReachTheMap)
{
    IdleApp app;
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_EQ(wnd.events.front(), "create");
    EXPECT_EQ(wnd.SendMessage(kPingMessage, 7), 42);
    // Making wnd the main window is what lets its closing end Run below.
    app.m_pMainWnd = &wnd;
    wnd.SetTimer(5, 10);
    MSG msg;
    // Bounded by 200 rounds with 5 ms sleeps when the queue is empty, so a timer that does not
    // arrive fails the test instead of hanging it.
    for (int i = 0; i < 200 && wnd.lastTimer == 0; ++i)
    {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        else
            Sleep(5);
    }
    EXPECT_EQ(wnd.lastTimer, 5u);
    app.closeOnIdle = true;
    EXPECT_EQ(app.Run(), 0);  // idle closes the main window, which ends the loop
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_GE(app.idleCalls, 1);
    EXPECT_FALSE(app.idleWithoutMainWindow);
}

TEST(MfcWindow, NonClientAndChildActivationReachTheMapWithTheirFlagAndAnswer)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    // Drops what creation recorded, so that the exact list below holds just the three sent
    // messages.
    wnd.events.clear();
    // The handler's answer is the message's: the default one for "on", its own FALSE for "off".
    EXPECT_EQ(TRUE, wnd.SendMessage(WM_NCACTIVATE, TRUE));
    EXPECT_EQ(FALSE, wnd.SendMessage(WM_NCACTIVATE, FALSE));
    wnd.SendMessage(WM_CHILDACTIVATE);
    EXPECT_EQ((std::vector<std::string>{"ncactivate on", "ncactivate off", "childactivate"}), wnd.events);
    wnd.DestroyWindow();
}

TEST(MfcWindow, AnExceptionInAHandlerReachesTheGuardAroundRun)
{
    IdleApp app;
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    app.m_pMainWnd = &wnd;
    wnd.throwOnTimer = true;
    // closeOnIdle stays false here, so the exception from this timer is what gets the test out of
    // Run.
    wnd.SetTimer(9, 1);
    std::string caught;
    try
    {
        app.Run();
    }
    catch (const std::runtime_error& e)
    {
        caught = e.what();
    }
    EXPECT_EQ(caught, "timer failed");
    EXPECT_NE(wnd.m_hWnd, nullptr);  // the window lives on
    // A sent message's exception comes out of SendMessage.
    wnd.throwOnTimer = true;
    // No real timer 3 is needed: the sent WM_TIMER goes straight to OnTimer, which throws into
    // this call.
    EXPECT_THROW(wnd.SendMessage(WM_TIMER, 3), std::runtime_error);
    // The window still exists and wnd, declared later, is destroyed before app, so the app's
    // pointer to it is cleared first.
    app.m_pMainWnd = nullptr;
}

TEST(MfcWindow, NoIdleBeforeTheMainWindowAndUnknownThreadMessagesIgnored)
{
    IdleApp app;
    // No main window: a posted thread message (unknown) and then quit; idle is never called.
    PostThreadMessageA(GetCurrentThreadId(), RegisterWindowMessageA("MfcWindowTest.Unknown"), 1, 2);
    // WM_QUIT is delivered after the posted messages, so Run meets the unknown thread message
    // first and must get past it to end.
    PostQuitMessage(3);
    // The result is 0, not the 3 passed to PostQuitMessage.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.idleCalls, 0);
}

TEST(MfcWindow, OneObjectPerHandle)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    HWND plain = CreateWindowExA(0, "STATIC", "plain", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // No CWnd owns this handle, so FromHandle makes a temporary object. The same object comes back
    // on the next call, but the permanent lookup does not report it.
    CWnd* temp = CWnd::FromHandle(plain);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    CWnd attached;
    EXPECT_TRUE(attached.Attach(plain));
    // Attaching takes precedence over the temporary object made earlier for the same handle.
    EXPECT_EQ(CWnd::FromHandle(plain), &attached);
    CWnd second;
    EXPECT_FALSE(second.Attach(plain));  // one object per handle
    // Detach gives the handle back without destroying the window, so the test has to call
    // DestroyWindow itself.
    EXPECT_EQ(attached.Detach(), plain);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // Temporary objects end here; temp must not be used after this line.
    CWnd::DeleteTempMap();
    DestroyWindow(plain);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

// Kept outside the class because the object is already gone when the count is checked.
int g_deletions = 0;

class SelfDeletingWnd : public CWnd
{
public:
    ~SelfDeletingWnd() override { ++g_deletions; }
    // This is the last call the object gets for its window, so it may delete itself, provided that
    // it was created with new.
    void PostNcDestroy() override { delete this; }
};

TEST(MfcWindow, PostNcDestroyDeletesOnce)
{
    g_deletions = 0;
    auto* wnd = new SelfDeletingWnd;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "self", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    // Copied now, because DestroyWindow deletes wnd and its m_hWnd can't be read afterwards.
    HWND hWnd = wnd->m_hWnd;
    EXPECT_TRUE(wnd->DestroyWindow());
    EXPECT_EQ(g_deletions, 1);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);

    // A subclassed system window lets go of its object as well, and gets its procedure back.
    g_deletions = 0;
    HWND plain = CreateWindowExA(0, "BUTTON", "b", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto* sub = new SelfDeletingWnd;
    ASSERT_TRUE(sub->SubclassWindow(plain));
    EXPECT_EQ(sub->SendMessage(BM_GETCHECK), BST_UNCHECKED);  // the button's own procedure answers
    // Destroyed through the plain API, not through the object: the subclass still notices the end
    // of the window and deletes sub, which must not be touched after this.
    DestroyWindow(plain);
    EXPECT_EQ(g_deletions, 1);
}

// Records each ParseParam call.
class RecordingCommandLine : public CCommandLineInfo
{
public:
    std::vector<std::string> calls;
    // Records the call, then lets the base class interpret it; without the base call the splash
    // and shell command checks would see just the defaults.
    void ParseParam(const char* param, BOOL flag, BOOL last) override
    {
        calls.push_back(std::string(param) + (flag ? " switch" : "") + (last ? " last" : ""));
        CCommandLineInfo::ParseParam(param, flag, last);
    }
};

TEST(MfcWindow, ParseParamOncePerArgument)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> calls;
        BOOL splash;
        int shellCommand;
    };
    // The quoting cases follow the usual Windows rules. A backslash before a quote makes the quote
    // literal, so "say \"hi\"" gives say "hi". Two backslashes before a quote give one backslash
    // and the quote still counts, so a\\"b c" gives a\b c. Elsewhere, as in the path, backslashes
    // stay as they are. A line of blanks makes no calls and leaves FileNew.
    const Case cases[] = {
        {"\"C:\\My Projects\\a b.kvp\" /Automation -Embedding",
         {"C:\\My Projects\\a b.kvp", "Automation switch", "Embedding switch last"}, FALSE,
         CCommandLineInfo::FileOpen},
        {"-x \"say \\\"hi\\\"\" plain", {"x switch", "say \"hi\"", "plain last"}, TRUE, CCommandLineInfo::FileOpen},
        {"  ", {}, TRUE, CCommandLineInfo::FileNew},
        {"/p file.txt", {"p switch", "file.txt last"}, TRUE, CCommandLineInfo::FilePrint},
        {"a\\\\\"b c\"", {"a\\b c last"}, TRUE, CCommandLineInfo::FileOpen},
    };
    for (const Case& c : cases)
    {
        RecordingCommandLine info;
        CWinApp::ParseCommandLineText(c.line, info);
        EXPECT_EQ(info.calls, c.calls) << c.line;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.line;
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand) << c.line;
    }
}

TEST(MfcWindow, CommandLinesOfRandomBytesParseWithoutHarm)
{
    // Seeded and bounded: every text gives at most one argument per two bytes, each call once.
    unsigned seed = 20261215;
    // A small linear congruential generator, so each run sees the same texts. It uses the higher
    // bits, as the low ones repeat after short periods, and yields 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char alphabet[] = " \t\"\\/-ab";
    for (int round = 0; round < 3000; ++round)
    {
        char text[40];
        // At most 38, which leaves room for the terminator in the 40 bytes.
        int length = static_cast<int>(next() % (sizeof text - 1));
        // About three characters in four come from the alphabet of separators, quotes and switch
        // signs, without its terminator. The rest are bytes from 1 to 255, so no zero byte ends
        // the text early.
        for (int i = 0; i < length; ++i)
            text[i] = next() % 4 ? alphabet[next() % (sizeof alphabet - 1)] : static_cast<char>(1 + next() % 255);
        text[length] = '\0';
        RecordingCommandLine info;
        CWinApp::ParseCommandLineText(text, info);
        // An argument takes at least one byte and a separator before the next: five bytes such as
        // "a b a" give three arguments, which is 5 / 2 + 1.
        ASSERT_LE(info.calls.size(), static_cast<size_t>(length / 2 + 1)) << round;
    }
}

TEST(MfcWindow, ProfileRoundTripUnderTheRegistryKey)
{
    IdleApp app;
    // Set before the profile calls, so that they use the registry key and not an INI file.
    app.SetRegistryKey("KavrelTests");
    EXPECT_TRUE(app.WriteProfileInt("Window", "Width", 640));
    EXPECT_TRUE(app.WriteProfileString("Window", "Title", "Bench"));
    EXPECT_EQ(app.GetProfileInt("Window", "Width", 1), 640u);
    EXPECT_EQ(app.GetProfileInt("Window", "Missing", 7), 7u);
    EXPECT_STREQ(app.GetProfileString("Window", "Title"), "Bench");
    EXPECT_STREQ(app.GetProfileString("Window", "Missing", "none"), "none");
    // A null entry name removes the whole section. The width then falls back to the default 1
    // instead of 640, and no values stay behind for the next run.
    EXPECT_TRUE(app.WriteProfileString("Window", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Window", "Width", 1), 1u);
}

// Controls in a hidden parent: notifications reach the parent's map, reflection reaches the control.
class ReflectingButton : public CButton
{
public:
    int clicks = 0;

protected:
    afx_msg BOOL OnClicked()
    {
        ++clicks;
        return FALSE;  // the parent sees it too
    }
    DECLARE_MESSAGE_MAP()
};

// The EX form looks at the handler's BOOL: FALSE passes the click on to the parent's map, TRUE
// would stop it at the button.
BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

// An owner-drawn list sorted by the numbers its items point to.
class NumberList : public CListBox
{
public:
    int compared = 0;
    int deleted = 0;
    int CompareItem(LPCOMPAREITEMSTRUCT item) override
    {
        ++compared;
        // Compares as signed numbers and answers -1, 0 or 1; with the data 30 and 10 it gives 1,
        // so 10 is placed first.
        return static_cast<int>(item->itemData1) < static_cast<int>(item->itemData2) ? -1
               : item->itemData1 == item->itemData2                                    ? 0
                                                                                       : 1;
    }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 14; }
    void DeleteItem(LPDELETEITEMSTRUCT) override { ++deleted; }
};

TEST(MfcWindow, ControlsNotifyAndReflect)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreateHidden());
    ReflectingButton button;
    ASSERT_TRUE(button.Create("Go", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, kButtonId));
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(button.clicks, 1);
    // back() on an empty vector is undefined, so this check has to stop the test first.
    ASSERT_FALSE(parent.events.empty());
    EXPECT_EQ(parent.events.back(), "button");

    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(0, 30, 100, 200), &parent, kComboId));
    // Stores the text length as item data: pear 4, apple 5, fig 3. AddString returns the sorted
    // position, so the data goes to the right item, and it must move along when a later insertion
    // shifts that item.
    for (const char* text : {"pear", "apple", "fig"})
        combo.SetItemData(combo.AddString(text), lstrlenA(text));
    CString text;
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "apple");
    EXPECT_EQ(combo.GetItemData(combo.FindStringExact(-1, "pear")), 4u);
    // A selection change as the control reports it.
    combo.SetCurSel(2);
    // SetCurSel sends no notification of its own, so the test sends the parent what a user's
    // choice would cause.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(parent.events.back(), "combo");

    NumberList list;
    ASSERT_TRUE(list.Create(LBS_OWNERDRAWFIXED | LBS_SORT | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 104));
    // The list has no LBS_HASSTRINGS style, so the pointer argument is kept as item data and is
    // not read as text. Added as 30, 10, 20, the numbers end up as 10, 20, 30.
    for (int n : {30, 10, 20})
        list.AddString(reinterpret_cast<LPCSTR>(static_cast<INT_PTR>(n)));
    EXPECT_GT(list.compared, 0);
    EXPECT_EQ(list.GetItemData(0), 10u);
    EXPECT_EQ(list.GetItemData(2), 30u);
    // Emptying the list reports each of the three items to DeleteItem.
    list.ResetContent();
    EXPECT_EQ(list.deleted, 3);

    CCheckListBox checks;
    ASSERT_TRUE(checks.Create(LBS_OWNERDRAWFIXED | WS_VISIBLE, CRect(0, 0, 120, 100), &parent, kCheckListId));
    int row = checks.AddString("second");
    // The caller's item data and the check mark must not overwrite each other, so both are set and
    // then read back.
    checks.SetItemData(row, 77);
    checks.SetCheck(row, 1);
    EXPECT_EQ(checks.GetCheck(row), 1);
    EXPECT_EQ(checks.GetItemData(row), 77u);
    // The space key acts on the selected row, so a selection is needed before the key message.
    checks.SetCurSel(row);
    checks.SendMessage(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(checks.GetCheck(row), 0);
    EXPECT_EQ(parent.events.back(), "check");
}

class ModalWnd : public CWnd
{
public:
    int kicks = 0;

protected:
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        // Ends the loop at the first kick and does not call EndModalLoop again for a later one.
        if (++kicks == 1)
            EndModalLoop(IDOK);
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ModalWnd, CWnd)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST(MfcWindow, ModalLoopEndsThroughEndModalLoop)
{
    ModalWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "modal", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    wnd.EndModalLoop(IDCANCEL);  // no loop runs: only recorded
    MSG msg;
    // WM_NULL is 0, and with both bounds 0 PeekMessage filters by window but not by message, so
    // this checks that nothing at all is waiting for wnd.
    EXPECT_FALSE(PeekMessageA(&msg, wnd.m_hWnd, WM_NULL, WM_NULL, PM_NOREMOVE));
    // The earlier IDCANCEL does not carry over: the loop still runs and returns the value given
    // while it was running.
    EXPECT_EQ(wnd.RunModalLoop(), IDOK);  // the first idle kick ends it
    EXPECT_EQ(wnd.kicks, 1);
    // Without idle kicks: a posted message whose handler ends the loop.
    wnd.kicks = 0;
    // Queued before the loop starts; with idle kicks switched off, the loop would otherwise have
    // nothing to end it.
    PostMessageA(wnd.m_hWnd, WM_KICKIDLE, 0, 0);
    EXPECT_EQ(wnd.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE), IDOK);
    EXPECT_EQ(wnd.kicks, 1);
}

TEST(MfcWindow, StylesAndDialogControlUpdates)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreateHidden());
    EXPECT_TRUE(parent.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    EXPECT_TRUE(parent.GetExStyle() & WS_EX_CLIENTEDGE);
    // The style bit is already set, so nothing changes and the call answers FALSE.
    EXPECT_FALSE(parent.ModifyStyleEx(0, WS_EX_CLIENTEDGE));  // no change
    CButton handled, unhandled;
    ASSERT_TRUE(handled.Create("h", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, kButtonId));
    // RecordingWnd has no entry for id 999, while kButtonId has one; that is the difference
    // between the two buttons.
    ASSERT_TRUE(unhandled.Create("u", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 999));
    // Without handlers too: an automatic check box and an edit keep their state.
    CButton check;
    CEdit edit;
    ASSERT_TRUE(check.Create("c", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 998));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 997));
    // TRUE asks for controls without a handler to be disabled, which hits the plain push button
    // 999 but not the check box or the edit.
    parent.UpdateDialogControls(&parent, TRUE);
    EXPECT_TRUE(handled.IsWindowEnabled());
    EXPECT_FALSE(unhandled.IsWindowEnabled());
    EXPECT_TRUE(check.IsWindowEnabled());
    EXPECT_TRUE(edit.IsWindowEnabled());
    // The lookup by id returns the very object that created the button, not a temporary one.
    EXPECT_EQ(parent.GetDlgItem(kButtonId), &handled);
}

} // namespace

namespace {

// Dead keys reach their map entries; the caret members drive the system caret of the window.
class DeadCharWnd : public CWnd
{
public:
    std::vector<std::string> events;

protected:
    afx_msg void OnDeadChar(UINT c, UINT, UINT) { events.push_back("dead " + std::to_string(c)); }
    afx_msg void OnSysDeadChar(UINT c, UINT, UINT) { events.push_back("sysdead " + std::to_string(c)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DeadCharWnd, CWnd)
    ON_WM_DEADCHAR()
    ON_WM_SYSDEADCHAR()
END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, DeadCharsAndCaret)
{
    DeadCharWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "dead", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    // The character arrives as its code: '^' is 94 and '`' is 96.
    wnd.SendMessage(WM_DEADCHAR, '^', 1);
    wnd.SendMessage(WM_SYSDEADCHAR, '`', 1);
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"dead 94", "sysdead 96"}));

    // The caret is shared by the windows of a thread's queue, so a window should have the focus
    // before it creates one.
    wnd.SetFocus();
    CBitmap shape;
    // One word per row: a monochrome bitmap two pixels wide pads its rows to 16 bits, so 15 rows
    // take 15 words.
    const WORD bits[15] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(shape.CreateBitmap(2, 15, 1, 1, bits));
    wnd.CreateCaret(&shape);
    wnd.SetCaretPos(CPoint(12, 30));
    wnd.ShowCaret();
    EXPECT_EQ(CWnd::GetCaretPos(), CPoint(12, 30));
    // The first member is the structure size, which must be set or GetGUIThreadInfo fails.
    GUITHREADINFO info{sizeof info};
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, wnd.m_hWnd);
    wnd.HideCaret();
    // The caret uses the bitmap, so it has to go before shape is destroyed at the end of the test.
    DestroyCaret();
    wnd.DestroyWindow();
}

namespace {

// The owner of a modal loop hears that the loop waits for input.
class EnterIdleWnd : public CWnd
{
public:
    // Holds window handles, not CWnd pointers, because an object passed to the handler may be
    // temporary.
    std::vector<std::pair<UINT, HWND>> idles;

protected:
    afx_msg void OnEnterIdle(UINT why, CWnd* who) { idles.emplace_back(why, who ? who->m_hWnd : nullptr); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EnterIdleWnd, CWnd)
    ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, EnterIdleReachesTheOwnersMapWithItsReasonAndWindow)
{
    EnterIdleWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // Sent by hand first, to check the unpacking alone: the reason is in wParam and the window
    // handle in lParam.
    owner.SendMessage(WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(owner.m_hWnd));
    ASSERT_EQ(owner.idles.size(), 1u);
    EXPECT_EQ(owner.idles[0], std::make_pair(UINT(MSGF_MENU), owner.m_hWnd));

    ModalWnd child;  // its loop ends at its first idle kick
    // The owner is the parent of this window, which is how the child's loop knows whom to tell
    // that it is idle.
    ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD, 0, 0, 10, 10, owner.m_hWnd, nullptr));
    // Forgets the MSGF_MENU entry, so that the first record below comes from the modal loop.
    owner.idles.clear();
    EXPECT_EQ(child.RunModalLoop(), IDOK);
    ASSERT_FALSE(owner.idles.empty());
    EXPECT_EQ(owner.idles[0], std::make_pair(UINT(MSGF_DIALOGBOX), child.m_hWnd));
    // The child goes first, since destroying the owner would destroy its child windows as well.
    child.DestroyWindow();
    owner.DestroyWindow();
}

namespace {

// The leave notification that TrackMouseEvent asks for reaches its map entry; a window
// without the entry gets the default handling.
class LeaveWnd : public CWnd
{
public:
    int leaves = 0;

protected:
    afx_msg void OnMouseLeave() { ++leaves; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LeaveWnd, CWnd)
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

} // namespace

TEST(MfcWindow, MouseLeaveReachesTheMap)
{
    LeaveWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "leave", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // Sent directly, so no real mouse movement or TrackMouseEvent call is needed; two messages
    // must count as two.
    wnd.SendMessage(WM_MOUSELEAVE);
    wnd.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(wnd.leaves, 2);
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // A bare CWnd has no entry for the message, so the 0 comes from the default handling.
    EXPECT_EQ(plain.SendMessage(WM_MOUSELEAVE), 0);
    plain.DestroyWindow();
    wnd.DestroyWindow();
}
