/*
 * Owns the tray icon window from showing to removal. Failures stay inside both calls.
 */
#include "ServerTray.h"

#include "ObjectModelAccess.h"
#include "TrayIconWindow.h"
#include "TrayWindowHandle.h"

#include <ztk/auto_ptr.h>

namespace CKavrel {
namespace {

ztk::auto_ptr<CKTrayIconWindow>& trayWindow()
{
    // Made on first use, so no window pointer is needed during static initialisation.
    static ztk::auto_ptr<CKTrayIconWindow> window;
    return window;
}

} // namespace

void showTrayIcon() noexcept
{
    try {
        auto& window = trayWindow();
        // Owned before it is shown, so a failure in the next steps leaves nothing unowned.
        window = new CKTrayIconWindow(serverObjectModel());
        window->SetVisible(true);
        publishTrayWindow(window->m_hWnd);
    } catch (...) {
        // The server runs without its icon.
    }
}

void removeTrayIcon() noexcept
{
    try {
        trayWindow().reset();
    } catch (...) {
    }
}

} // namespace CKavrel
