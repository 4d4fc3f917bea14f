// Windows of the ATL layer: message maps, the window's life, centring.
#include <atlwin.h>

#include <gtest/gtest.h>

namespace {

constexpr UINT kAnswer = WM_APP + 1;
constexpr UINT kPassOn = WM_APP + 2;

class TestWindow : public ATL::CWindowImpl<TestWindow> {
public:
    BEGIN_MSG_MAP(TestWindow)
        MESSAGE_HANDLER(kAnswer, OnAnswer)
        MESSAGE_HANDLER(kPassOn, OnPassOn)
    END_MSG_MAP()

    void OnFinalMessage(HWND window) override { finalWindow = window; }

    LRESULT OnAnswer(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) * 2; }
    LRESULT OnPassOn(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        ++passedOn;
        handled = FALSE;
        return 99;
    }

    HWND finalWindow = nullptr;
    int passedOn = 0;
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

    const HWND handle = window.m_hWnd;
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(handle, window.finalWindow);
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_FALSE(IsWindow(handle));
}

TEST(Window, CentresOnAVisibleOwnerAndElseOnTheWorkArea)
{
    TestWindow owner;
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

    ShowWindow(owner, SW_HIDE);
    ASSERT_TRUE(window.CenterWindow());
    GetWindowRect(window, &actual);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ((area.left + area.right - 200) / 2, actual.left);
    EXPECT_EQ((area.top + area.bottom - 100) / 2, actual.top);
}

} // namespace
