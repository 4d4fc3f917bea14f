// Windows of the ATL layer: message maps (messages, commands by id and code, notifications),
// the window's life, centring, subclassed controls.
#include <atlwin.h>

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

// Messages from WM_APP up are left to applications, so the system sends neither of these by
// itself.
constexpr UINT kAnswer = WM_APP + 1;
constexpr UINT kPassOn = WM_APP + 2;

class TestWindow : public ATL::CWindowImpl<TestWindow> {
public:
    BEGIN_MSG_MAP(TestWindow)
        MESSAGE_HANDLER(kAnswer, OnAnswer)
        MESSAGE_HANDLER(kPassOn, OnPassOn)
        COMMAND_HANDLER(kButton, BN_CLICKED, OnClicked)
        NOTIFY_HANDLER(kList, NM_CLICK, OnListClick)
    END_MSG_MAP()

    void OnFinalMessage(HWND window) override { finalWindow = window; }

    LRESULT OnAnswer(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) * 2; }
    // With handled set to FALSE the 99 must be dropped in favour of the default processing's 0, so
    // a 99 reaching the sender would show the flag being ignored.
    LRESULT OnPassOn(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        ++passedOn;
        handled = FALSE;
        return 99;
    }

    // Returning the id lets the sender see that the handler ran and that the low word of wParam
    // was unpacked correctly.
    LRESULT OnClicked(WORD, WORD id, HWND, BOOL&)
    {
        ++clicks;
        return id;
    }
    LRESULT OnListClick(int, NMHDR* header, BOOL&)
    {
        ++listClicks;
        return static_cast<LRESULT>(header->idFrom) + 1;
    }

    static constexpr int kButton = 7;
    static constexpr int kList = 8;
    HWND finalWindow = nullptr;
    int passedOn = 0;
    int clicks = 0;
    int listClicks = 0;
};

TEST(Window, TheMessageMapAnswersAndPassesOnTheRest)
{
    TestWindow window;
    ASSERT_TRUE(window.Create(nullptr, L"test", WS_POPUP));
    EXPECT_EQ(42, SendMessageW(window, kAnswer, 21, 0));
    // Left unhandled: the default processing's result.
    EXPECT_EQ(0, SendMessageW(window, kPassOn, 0, 0));
    EXPECT_EQ(1, window.passedOn);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_EQ(0, wcsncmp(className, L"ATL:", 4)) << className;

    // Copied first, because destruction clears m_hWnd and the checks below still need the old
    // value.
    const HWND handle = window.m_hWnd;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(handle, window.finalWindow);
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_FALSE(IsWindow(handle));
}

TEST(Window, CommandsMatchIdAndCodeAndNotificationsIdAndCode)
{
    TestWindow window;
    ASSERT_TRUE(window.Create(nullptr, L"test", WS_POPUP));
    // MAKEWPARAM puts the id in the low word and the code in the high word. The two messages after
    // this one each get one half wrong, so clicks must stay at 1.
    EXPECT_EQ(TestWindow::kButton, SendMessageW(window, WM_COMMAND, MAKEWPARAM(TestWindow::kButton, BN_CLICKED), 0));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(TestWindow::kButton, EN_CHANGE), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(TestWindow::kList, BN_CLICKED), 0);
    EXPECT_EQ(1, window.clicks);

    // The handler adds 1 to the id, so the answer is 8 + 1 = 9. NM_CLICK is negative and the code
    // field unsigned, hence the cast.
    NMHDR header{nullptr, TestWindow::kList, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(TestWindow::kList + 1, SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)));
    // First the right id with a wrong code, then the right code with a wrong id: neither may reach
    // the handler.
    header.code = static_cast<UINT>(NM_DBLCLK);
    SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    header = {nullptr, TestWindow::kButton, static_cast<UINT>(NM_CLICK)};
    SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(1, window.listClicks);
}

TEST(Window, ASubclassedControlSeesItsMessagesFirstAndPassesTheRestOn)
{
    TestWindow parent;
    ASSERT_TRUE(parent.Create(nullptr, L"parent", WS_POPUP));
    const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    int texts = 0;
    // TRUE ends the processing with the given result; FALSE sends the message on to the control's
    // own procedure. WM_SETTEXT is counted and still passed on, so the edit really stores its
    // text.
    ATL::CContainedWindow contained([&](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message == WM_SETTEXT)
            ++texts;
        if (message != kAnswer)
            return FALSE;
        result = 5;
        return TRUE;
    });
    ASSERT_TRUE(contained.SubclassWindow(edit));
    // A window object that already holds a control refuses a second one.
    EXPECT_FALSE(contained.SubclassWindow(edit));
    // SetWindowTextW sends WM_SETTEXT to a window of the same process, so the callback has run by
    // the time it returns.
    SetWindowTextW(edit, L"passed on");
    EXPECT_EQ(1, texts);
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(L"passed on", text);
    EXPECT_EQ(5, SendMessageW(edit, kAnswer, 0, 0));

    // After this the callback is out of the path: the count stays at 1, and kAnswer gets the
    // edit's own 0 instead of 5.
    EXPECT_EQ(edit, contained.UnsubclassWindow());
    SetWindowTextW(edit, L"again");
    EXPECT_EQ(1, texts);
    EXPECT_EQ(0, SendMessageW(edit, kAnswer, 0, 0));
    DestroyWindow(edit);
}

TEST(Window, CentresOnAVisibleOwnerAndElseOnTheWorkArea)
{
    TestWindow owner;
    // The owner's centre is ((100 + 500) / 2, (80 + 380) / 2) = (300, 230). Taking off half of the
    // 200 by 100 window gives the expected corner (200, 180).
    const RECT ownerPlace{100, 80, 500, 380};
    ASSERT_TRUE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, &ownerPlace));
    TestWindow window;
    const RECT place{0, 0, 200, 100};
    ASSERT_TRUE(window.Create(owner, L"owned", WS_POPUP, 0, &place));

    RECT actual{};
    ASSERT_TRUE(window.CenterWindow());
    GetWindowRect(window, &actual);
    EXPECT_EQ(200, actual.left);
    EXPECT_EQ(180, actual.top);

    // The owner still exists but is hidden, so the work area takes its place. An area of 1920 by
    // 1040 at the origin would give (860, 470).
    ShowWindow(owner, SW_HIDE);
    ASSERT_TRUE(window.CenterWindow());
    GetWindowRect(window, &actual);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ((area.left + area.right - 200) / 2, actual.left);
    EXPECT_EQ((area.top + area.bottom - 100) / 2, actual.top);
}

} // namespace
