#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The logo shown over the main window during start-up; it goes after 2 seconds or at the first
// click or key, which it swallows. At most one exists.
class ZFWMFCWNDAPP_API SplashWnd : public CWnd {
public:
    // Shows the logo (taken over) when allowed and no splash exists; otherwise the bitmap is
    // deleted. A splash that cannot be made is dropped silently.
    static void showSplashScreen(bool allowed, HBITMAP logo, CWnd* mainWnd);
    // True when the message closed the splash (the caller must not dispatch it).
    static bool preTranslateAppMessage(const MSG* message);
    static bool isShown() { return current != nullptr; }

protected:
    SplashWnd() = default;
    ~SplashWnd() override = default;
    bool create(CWnd* mainWnd);
    void hideSplashScreen();
    void centre();
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap bitmap;
    CWnd* mainWnd = nullptr;
    static SplashWnd* current;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
