#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/App/ZMsgManager.h"
#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"
#include "ztk/crit_sect.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The framework's application object. Construct it on the GUI thread: messages posted to its
// manager from any thread are delivered there, also while a modal loop runs.
class ZFWMFCWNDAPP_API WinApp : public CWinApp {
public:
    explicit WinApp(LPCSTR appName = nullptr);
    ~WinApp() override;

    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    ZMsgManager& getMessageManager() { return messageManager; }

    // Wakes the GUI thread with one MID_ZMESSAGE_RECEIVED unless a wake-up is on its way.
    void setZMessage();
    // Delivers the queued messages (GUI thread). Both arguments are ignored.
    virtual void OnZMessageReceived(WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK getMessageHook(int code, WPARAM wParam, LPARAM lParam);

    ZMsgManager messageManager;
    bool zMessagePosted;
    ztk::crit_sect lock;
    HHOOK hook;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
