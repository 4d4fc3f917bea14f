// The tray window under a display: the hidden window, the icon, the connection messages.
#include "TrayIconWindow.h"
#include "TrayResources.h"
#include "TrayTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using CKavrel::CKTrayIconWindow;
using traytest::LogEnvironment;
using traytest::pumpUntil;

class TrayWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = new CKTrayIconWindow({});
        m_window->SetVisible(true);
        ASSERT_TRUE(m_window->shown());
        ASSERT_TRUE(m_window->IsWindow());
    }

    // Posts a registered message to the window and waits until the window has handled it.
    void post(const wchar_t* name)
    {
        ASSERT_TRUE(PostMessageW(m_window->m_hWnd, RegisterWindowMessageW(name), 0, 0));
        ASSERT_TRUE(pumpUntil([] {
            MSG msg;
            return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }));
    }
    // What the shell sends when the mouse acts over the icon.
    void mouse(UINT mouseMessage) { SendMessageW(m_window->m_hWnd, WM_USER, 0, mouseMessage); }

    LogEnvironment m_environment;
    ztk::auto_ptr<CKTrayIconWindow> m_window;
};

TEST_F(TrayWindow, StartsDisconnectedWithAHiddenPopupWindow)
{
    EXPECT_EQ(IDI_PROJECT_DISCONNECTED, m_window->iconId());
    EXPECT_EQ(DWORD(CKTrayIconWindow::disconnected), m_window->status());
    EXPECT_EQ(L"", m_window->tooltip());
    EXPECT_FALSE(IsWindowVisible(m_window->m_hWnd));
    EXPECT_EQ(WS_POPUP, GetWindowLongW(m_window->m_hWnd, GWL_STYLE) & (WS_POPUP | WS_CHILD));
    EXPECT_EQ(m_window->m_hWnd, traytest::findWindowOf(GetCurrentProcessId(), L"ShellIconHiddenWindow",
                                                       L"ShellIconHiddenWindow", 0));
    ASSERT_TRUE(m_window->commands());
    EXPECT_FALSE(m_window->commands()->logOpen());
}

TEST_F(TrayWindow, ConnectionMessagesSetIconAndStatusAndTheTooltipFollowsOnTheNextMouseEvent)
{
    post(L"MSG_PROJECT_CONNECTED");
    EXPECT_EQ(IDI_PROJECT_CONNECTED, m_window->iconId());
    EXPECT_EQ(DWORD(CKTrayIconWindow::connected), m_window->status());
    EXPECT_EQ(L"", m_window->tooltip()); // lags until the shell reports the mouse
    mouse(WM_MOUSEMOVE);
    EXPECT_EQ(L"CKavrel7 is connected", m_window->tooltip());

    post(L"MSG_PROJECT_DISCONNECTED");
    EXPECT_EQ(IDI_PROJECT_DISCONNECTED, m_window->iconId());
    EXPECT_EQ(DWORD(CKTrayIconWindow::disconnected), m_window->status());
    EXPECT_EQ(L"CKavrel7 is connected", m_window->tooltip());
    // A left click or double click only refreshes the outdated tooltip.
    mouse(WM_LBUTTONDBLCLK);
    EXPECT_EQ(L"CKavrel7 is disconnected", m_window->tooltip());
    mouse(WM_LBUTTONUP);
    EXPECT_EQ(L"CKavrel7 is disconnected", m_window->tooltip());
}

TEST_F(TrayWindow, HidingRemovesTheWindow)
{
    const HWND hidden = m_window->m_hWnd;
    m_window->SetVisible(false);
    EXPECT_FALSE(m_window->shown());
    EXPECT_FALSE(IsWindow(hidden));
    // Shown again: a new window with the state kept.
    m_window->SetVisible(true);
    EXPECT_TRUE(m_window->IsWindow());
    EXPECT_EQ(IDI_PROJECT_DISCONNECTED, m_window->iconId());
}

// Opens the menu with a right click over the icon while another thread walks it with keys:
// from the first item, up to "Log", into it, down to "Enable", Return.
TEST_F(TrayWindow, TheRightButtonMenuRunsTheChosenCommand)
{
    ASSERT_FALSE(m_window->commands()->logOpen());
    std::thread driver([] {
        HWND menu = traytest::findWindowOf(GetCurrentProcessId(), L"#32768", nullptr);
        if (!menu)
            return;
        for (WPARAM key : {VK_DOWN, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}) {
            PostMessageW(menu, WM_KEYDOWN, key, 0);
            Sleep(100);
        }
    });
    mouse(WM_RBUTTONUP);
    driver.join();
    EXPECT_TRUE(m_window->commands()->logOpen());
    EXPECT_EQ(L"CKavrel7 is disconnected", m_window->tooltip());
}

TEST(TrayWindowStatus, Texts)
{
    EXPECT_STREQ(L"CKavrel7 is connected", CKTrayIconWindow::statusText(0));
    EXPECT_STREQ(L"CKavrel7 is disconnected", CKTrayIconWindow::statusText(1));
    EXPECT_STREQ(L"Unknown status", CKTrayIconWindow::statusText(2));
}

} // namespace
