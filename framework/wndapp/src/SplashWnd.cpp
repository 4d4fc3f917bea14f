/*
 * Shows a bitmap in a popup window during start and removes it after two seconds or at the first
 * click or key press. The static current points to the one splash window that may exist;
 * showSplashScreen and preTranslateAppMessage both depend on it. The window deletes itself once
 * destroyed, so no caller may keep a pointer to it.
 */
#include "Zfw/Mfc/App/SplashWnd.h"

namespace Zfw {
namespace Mfc {
namespace App {

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr UINT kShowMilliseconds = 2000;

bool closesSplash(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

SplashWnd* SplashWnd::current = nullptr;

BEGIN_MESSAGE_MAP(SplashWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

void SplashWnd::showSplashScreen(bool allowed, HBITMAP logo, CWnd* mainWnd)
{
    // This function takes over the bitmap handle, so it must also free it when no splash is shown.
    if (!allowed || current || !logo) {
        if (logo)
            ::DeleteObject(logo);
        return;
    }
    SplashWnd* splash = new SplashWnd;
    if (!splash->bitmap.Attach(logo)) {
        delete splash;
        return;
    }
    if (!splash->create(mainWnd)) {
        delete splash; // the bitmap goes with it
        return;
    }
    // Paints at once, because the application is still starting and its message loop does not run
    // yet.
    splash->UpdateWindow();
}

bool SplashWnd::create(CWnd* owner)
{
    BITMAP info{};
    if (!bitmap.GetBitmap(&info))
        return false;
    mainWnd = owner;
    const CString className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    current = this;
    if (!CreateEx(0, className, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, info.bmWidth, info.bmHeight,
                  owner ? owner->GetSafeHwnd() : nullptr, nullptr)) {
        current = nullptr;
        return false;
    }
    return true;
}

int SplashWnd::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    centre();
    SetTimer(kHideTimer, kShowMilliseconds, nullptr);
    return 0;
}

void SplashWnd::centre()
{
    // Centres on the main window if that is visible, otherwise on the primary screen. A 400 by 300
    // splash on a 1920 by 1080 screen goes to x = (1920 - 400) / 2 = 760 and y = (1080 - 300) / 2
    // = 390.
    CRect own;
    GetWindowRect(&own);
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (mainWnd && ::IsWindowVisible(mainWnd->GetSafeHwnd()))
        ::GetWindowRect(mainWnd->GetSafeHwnd(), &area);
    const int x = area.left + (area.right - area.left - own.Width()) / 2;
    const int y = area.top + (area.bottom - area.top - own.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&bitmap);
    dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the device context before that is destroyed, and a bitmap can be
    // selected into only one context at a time.
    memory.SelectObject(old);
}

void SplashWnd::OnTimer(UINT_PTR id)
{
    if (id == kHideTimer)
        hideSplashScreen();
}

bool SplashWnd::preTranslateAppMessage(const MSG* message)
{
    // True tells the caller to drop the message, so the click or key that closes the splash does
    // not also act on the window below.
    if (!current || !message || !closesSplash(message->message))
        return false;
    current->hideSplashScreen();
    return true;
}

void SplashWnd::hideSplashScreen()
{
    // Copied first: DestroyWindow ends in PostNcDestroy, which deletes this object, so no member
    // may be touched afterwards.
    CWnd* owner = mainWnd;
    DestroyWindow();
    if (owner && ::IsWindow(owner->GetSafeHwnd()))
        owner->UpdateWindow();
}

void SplashWnd::PostNcDestroy()
{
    if (current == this)
        current = nullptr;
    delete this;
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
