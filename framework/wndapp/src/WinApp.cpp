#include "Zfw/Mfc/App/WinApp.h"

#include "Zfw/Mfc/App/Ids.h"
#include "ztk/single_lock.h"

namespace Zfw {
namespace Mfc {
namespace App {

WinApp::WinApp(LPCSTR appName)
    : CWinApp(appName), messageManager(*this), zMessagePosted(false), hook(nullptr)
{
    // Last: the hook sees every message this (the GUI) thread retrieves, in modal loops too.
    hook = SetWindowsHookExA(WH_GETMESSAGE, &WinApp::getMessageHook, nullptr, GetCurrentThreadId());
}

WinApp::~WinApp()
{
    if (hook)
        UnhookWindowsHookEx(hook);
}

void WinApp::setZMessage()
{
    ztk::single_lock guard(lock, true);
    if (zMessagePosted)
        return;
    // A wake-up that cannot be posted leaves the flag clear, so the next post tries again.
    zMessagePosted = PostThreadMessageA(m_nThreadID, Ids::MID_ZMESSAGE_RECEIVED, reinterpret_cast<WPARAM>(this), 0) != FALSE;
}

void WinApp::OnZMessageReceived(WPARAM, LPARAM)
{
    {
        ztk::single_lock guard(lock, true);
        zMessagePosted = false;
    }
    messageManager.flushQueue();
}

LRESULT CALLBACK WinApp::getMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && message && message->message == Ids::MID_ZMESSAGE_RECEIVED) {
        WinApp* app = dynamic_cast<WinApp*>(AfxGetApp());
        if (app && message->wParam == reinterpret_cast<WPARAM>(app))
            app->OnZMessageReceived(0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
