// The application's own component, its options dialog and its splash window, in one process
// with an application object that made its objects as the start-up does.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Screenshot.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/App/AppClassFactory.h"
#include "Zfw/Mfc/App/Ids.h"
#include "Zfw/Mfc/App/SettingsDlg.h"
#include "Zfw/Mfc/App/SplashWnd.h"
#include "Zfw/Mfc/App/WinApp.h"
#include "Zfw/Mfc/Interfaces.h"

using namespace Zfw::Mfc;
using Zfw::Mfc::App::WinApp;

namespace {

const char* const kAppName = "ZfwAppComponentTest";

class ComponentApp : public WinApp {
public:
    ComponentApp() : WinApp(kAppName) {}
    using WinApp::initAppObjects;
};

// MFC needs its application object before any test runs, so it is built during static
// construction. The tests share it, with its component manager and thread container, so what one
// test registers there must be removed again.
ComponentApp theApp;

// Builds the application's objects on first use, so each test can run alone or in any order. Class
// factory 0 is the application's own; an id it does not serve gives an empty pointer.
ztk::auto_ptr<Zcm::Interface> appInterface(unsigned long id)
{
    if (!theApp.getCompMgr())
        theApp.initAppObjects();
    return theApp.getCompMgr()->getClassFactory(0)->createInterface(id);
}

// A failed cast and an unserved id both end as an empty pointer, which the tests check with a
// plain truth test. The temporary from appInterface lives until the returned pointer has been
// built, so the object survives the handover.
template <class T>
ztk::auto_ptr<T> appInterfaceAs()
{
    return dynamic_cast<T*>(appInterface(T::ID).get());
}

// Polls every 20 ms and counts the sleeps, not the clock: 5000 gives 250 checks plus a last one
// after the final sleep. It pumps no messages, so it belongs on a helper thread while the main
// thread runs a dialog.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (condition())
            return true;
        Sleep(20);
    }
    return condition();
}

// Pumps the calling thread's messages through the application as its loop does.
void pumpFor(int milliseconds, const std::function<bool()>& until = [] { return false; })
{
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    while (GetTickCount() < end && !until()) {
        MSG msg;
        // The queue is drained before the condition is asked again, so several messages may be
        // handled after it has become true.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message taken by PreTranslateMessage is not dispatched, so no window procedure
            // gets it from here. The splash key test depends on this step.
            if (!theApp.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        Sleep(10);
    }
}

class KeyCountingFrame : public CFrameWnd {
public:
    int keys = 0;

protected:
    // Counting here registers just the key messages that really arrive at the window, not those
    // posted to it and taken out on the way.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN)
            ++keys;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

HBITMAP makeLogo()
{
    HDC screen = GetDC(nullptr);
    HBITMAP logo = CreateCompatibleBitmap(screen, 120, 60);
    ReleaseDC(nullptr, screen);
    return logo;
}

// Returns the first static child that has text. The icon of a message box is a static control too,
// but without text, so it is passed over. An empty result can also mean that the box is not filled
// yet, and callers poll for that.
std::string staticTextOf(HWND box)
{
    char text[256] = {};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0)
            return text;
    }
    return "";
}

// The message carries a pointer to a local buffer, which works because the list lives in the same
// process. SendMessage returns only after the list's thread has filled the buffer, so that thread
// must be handling messages.
std::string listText(HWND list, int row, int column)
{
    char text[128] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

} // namespace

TEST(AppComponent, ServesItsFiveInterfacesAnewAndNothingElse)
{
    for (unsigned long id : {0ul, 7ul, 53ul, 565ul})
        EXPECT_FALSE(appInterface(id)) << id;
    // Both pointers are held at once, so the differing addresses prove two separate objects and
    // not one address used twice.
    const ztk::auto_ptr<Zcm::Interface> first = appInterface(Zfw::IApplication::ID);
    const ztk::auto_ptr<Zcm::Interface> second = appInterface(Zfw::IApplication::ID);
    ASSERT_TRUE(dynamic_cast<Zfw::IApplication*>(first.get()));
    EXPECT_NE(first.get(), second.get());
    // The interface object is new on each request, yet it hands out the application's one thread
    // container.
    EXPECT_EQ(theApp.getThreadContainer().get(), appInterfaceAs<Zfw::IApplication>()->getThreadContainer().get());
    EXPECT_TRUE(appInterfaceAs<Zcm::INotifyRecipient>());
    EXPECT_FALSE(appInterfaceAs<Zcm::INotifyRecipient>()->notify(1, nullptr));

    const auto info = appInterfaceAs<Zcm::IComponentInfo>();
    ASSERT_TRUE(info);
    EXPECT_STREQ("Application", info->getName());
    EXPECT_STREQ("Main exe module", info->getDescription());
    EXPECT_EQ(0xABCD0000ul, info->getId());
    const Zcm::Version version = info->getVersion();
    EXPECT_EQ(4, version.getMajor());
    EXPECT_EQ(3, version.getMinor());
    EXPECT_EQ(9, version.getRelease());
    EXPECT_EQ(0, version.getBuild());
    EXPECT_TRUE(info->initialize());
    EXPECT_TRUE(info->queryClose());

    const auto conf = appInterfaceAs<IComponentConf>();
    ASSERT_TRUE(conf);
    EXPECT_EQ(1ul, conf->getPagesNumber());
}

// Buttons and bitmaps are fetched by index, and an index one past the end gives an empty pointer.
// Menu items are asked for by menu title instead, and the title must match in case.
TEST(AppComponent, MenuShareIsTwoPopupsAndTheOptionsCommandUnderTools)
{
    const auto menu = appInterfaceAs<IMenuHandler>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(2ul, menu->getMenuButtonNumber());
    auto* file = dynamic_cast<MenuItem::ButtonPopUp*>(menu->getMenuButton(0).get());
    auto* tools = dynamic_cast<MenuItem::ButtonPopUp*>(menu->getMenuButton(1).get());
    ASSERT_TRUE(file && tools);
    EXPECT_EQ("&File", file->getTitle());
    EXPECT_EQ(0ul, file->getPriority());
    EXPECT_EQ("&Tools", tools->getTitle());
    EXPECT_EQ(10000ul, tools->getPriority());
    EXPECT_FALSE(menu->getMenuButton(2));

    ASSERT_EQ(1ul, menu->getBitmapsNumber());
    const ztk::auto_ptr<ToolBar::Bitmap> bitmap = menu->getBitmap(0);
    EXPECT_EQ(App::Ids::MID_APP_PROP, bitmap->getMessID());
    EXPECT_NE(nullptr, bitmap->getIcon());
    EXPECT_EQ("Show options of components", bitmap->getStatusString());
    EXPECT_EQ("Options", bitmap->getTooltip());
    EXPECT_EQ("View", bitmap->getButtonGroup());
    EXPECT_FALSE(menu->getBitmap(1));

    // The same list goes through three calls. It is still empty after "&File" and "&tools", so
    // both entries found later come from "&Tools": the separator at priority 9000, then the
    // options button at 9010.
    MenuItemList list;
    menu->getMenuItemList(list, "&File");
    menu->getMenuItemList(list, "&tools");
    EXPECT_TRUE(list.empty());
    menu->getMenuItemList(list, "&Tools");
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(MenuItem::separator, list[0]->getType());
    EXPECT_EQ(9000ul, list[0]->getPriority());
    auto* options = dynamic_cast<MenuItem::Button*>(list[1].get());
    ASSERT_TRUE(options);
    EXPECT_EQ(App::Ids::MID_APP_PROP, options->getMessID());
    EXPECT_EQ(9010ul, options->getPriority());
    EXPECT_EQ("&Options...", options->getTitle());
    EXPECT_FALSE(menu->onCmdMsg(App::Ids::MID_APP_PROP, 0, nullptr, nullptr));
}

// With a thread registered, shutdown puts up a modal message box and returns only when that is
// closed. The helper thread therefore has to be started before the call.
TEST(AppComponent, ShutdownIsRefusedWhileAThreadIsRegistered)
{
    const auto info = appInterfaceAs<Zcm::IComponentInfo>();
    EXPECT_TRUE(info->shutdown());

    ztk::auto_ptr<ztk::kernel_obj> worker(new ztk::kernel_obj("Flash programming"));
    theApp.getThreadContainer()->addThread(worker);
    std::string shown;
    std::thread closer([&] {
        HWND box = nullptr;
        if (waitFor([&] { return (box = FindWindowA("#32770", kAppName)) != nullptr; })) {
            // The box can be found before its text is set, so the text is polled for as well. It
            // must be read before IDOK is posted, since the box is gone afterwards.
            waitFor([&] { return !(shown = staticTextOf(box)).empty(); }, 5000);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_FALSE(info->shutdown());
    // Joining first makes it certain that the helper has finished writing the text before it is
    // compared.
    closer.join();
    // The container outlives this test, so an entry left behind would make later shutdown calls
    // refuse too.
    theApp.getThreadContainer()->removeThread(worker.get());
    EXPECT_EQ("Flash programming is unfinished. Please wait.", shown);
    EXPECT_TRUE(info->shutdown());
}

TEST(AppComponent, OptionsDialogHoldsTheComponentsPageWithTheApplicationRow)
{
    // Called for its side effect alone: id 0 is not served, but the call makes sure that the
    // component manager exists for the dialog.
    appInterface(0);
    EXPECT_EQ(1u, App::SettingsDlg(theApp.getCompMgr()).getPageCount());

    std::string caption, name, description, version;
    int rows = -1;
    // OnAppProp blocks this thread in the dialog's loop, so a second thread reads the sheet. If it
    // finds no sheet, the starting values stay, such as -1 rows, and the checks below fail.
    std::thread inspector([&] {
        HWND sheet = nullptr;
        HWND list = nullptr;
        if (!waitFor([&] { return (sheet = FindWindowA(nullptr, "Settings")) != nullptr; }))
            return;
        // The list is a child of the current page, not of the sheet, and may appear later than the
        // sheet, hence the second wait.
        if (waitFor([&] { return (list = FindWindowExA(PropSheet_GetCurrentPageHwnd(sheet), nullptr, "SysListView32", nullptr)) != nullptr; })) {
            rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            name = listText(list, 0, 0);
            description = listText(list, 0, 1);
            version = listText(list, 0, 2);
            char text[64] = {};
            TCITEMA tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = text;
            tab.cchTextMax = sizeof text;
            SendMessageA(PropSheet_GetTabControl(sheet), TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tab));
            caption = text;
            kvtest::takeScreenshot(sheet, "wndapp-options-dialog");
        }
        // Cancel is pressed even when no list was found; otherwise the dialog would stay open and
        // OnAppProp would not return.
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    theApp.OnAppProp();
    inspector.join();
    EXPECT_EQ("Components", caption);
    EXPECT_EQ(1, rows);
    EXPECT_EQ("Application", name);
    EXPECT_EQ("Main exe module", description);
    EXPECT_EQ("4.3.9.0", version);
}

TEST(SplashWindow, AKeyClosesItWithoutReachingTheFrame)
{
    // Allocated with new because a CFrameWnd deletes itself once its window is destroyed. The
    // DestroyWindow call at the end frees it, so the key counter has to be read before that.
    auto* frame = new KeyCountingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Splash owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    App::SplashWnd::showSplashScreen(true, makeLogo(), frame);
    ASSERT_TRUE(App::SplashWnd::isShown());
    // The key is addressed to the frame, not to the splash window. It must close the splash and
    // still leave the frame's count at 0.
    frame->PostMessage(WM_KEYDOWN, VK_SPACE, 0);
    pumpFor(5000, [] { return !App::SplashWnd::isShown(); });
    EXPECT_FALSE(App::SplashWnd::isShown());
    EXPECT_EQ(0, frame->keys);
    // The counter-check: with the splash gone, the same key does reach the frame, so the earlier 0
    // was not due to a counter that never counts.
    frame->PostMessage(WM_KEYDOWN, VK_SPACE, 0);
    pumpFor(300);
    EXPECT_EQ(1, frame->keys);
    frame->DestroyWindow();
}

// A false flag and a null bitmap each suppress the splash on their own.
TEST(SplashWindow, NoneWhenTheCommandLineForbidsItAndGoneAfterTwoSeconds)
{
    App::SplashWnd::showSplashScreen(false, makeLogo(), nullptr);
    EXPECT_FALSE(App::SplashWnd::isShown());
    App::SplashWnd::showSplashScreen(true, nullptr, nullptr);
    EXPECT_FALSE(App::SplashWnd::isShown());

    App::SplashWnd::showSplashScreen(true, makeLogo(), nullptr);
    ASSERT_TRUE(App::SplashWnd::isShown());
    // No key is posted, so the splash has to go by itself while messages are pumped. The 20000 ms
    // are just an upper limit, as the loop ends once the splash has gone.
    pumpFor(20000, [] { return !App::SplashWnd::isShown(); });
    EXPECT_FALSE(App::SplashWnd::isShown());
}
