// The server's notification icon: connected or disconnected as the projects report it, and the
// right-button menu of the tray commands.
#pragma once

#include "ObjectModelView.h"
#include "ShellIconHelper.h"
#include "TrayCommand.h"

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

namespace CKavrel {

// Registered window messages that projects post (no parameters) after a connect or disconnect.
inline constexpr wchar_t kProjectConnectedMessage[] = L"MSG_PROJECT_CONNECTED";
inline constexpr wchar_t kProjectDisconnectedMessage[] = L"MSG_PROJECT_DISCONNECTED";

class CKTrayIconWindow : public ztk::ref_obj, public CShellIconHelper<CKTrayIconWindow> {
public:
    enum Status : DWORD { connected = 0, disconnected = 1 };

    // Icon 207, disconnected, the tooltip to be built; the commands load the log settings.
    explicit CKTrayIconWindow(info::ObjectModelSources sources);
    // Hides the icon, then releases the commands (which close the log).
    ~CKTrayIconWindow() override;

    BEGIN_MSG_MAP(CKTrayIconWindow)
        MESSAGE_HANDLER(kIconMessage, OnIconMessage)
        MESSAGE_HANDLER(s_connectedMessage, OnProjectConnected)
        MESSAGE_HANDLER(s_disconnectedMessage, OnProjectDisconnected)
    END_MSG_MAP()

    DWORD status() const { return m_status; }
    // Null when the commands could not be built.
    TrayCommand* commands() const { return m_commands.get(); }

    // "CKavrel7 is connected", "CKavrel7 is disconnected" or "Unknown status".
    static const wchar_t* statusText(DWORD status);

private:
    LRESULT OnIconMessage(UINT, WPARAM, LPARAM mouseMessage, BOOL&);
    LRESULT OnProjectConnected(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnProjectDisconnected(UINT, WPARAM, LPARAM, BOOL&);

    void showStatus(WORD iconId, Status status);
    void rebuildTooltip();
    // Shows the menu at the cursor and carries out the chosen command.
    void runMenu();

    static const UINT s_connectedMessage;
    static const UINT s_disconnectedMessage;

    DWORD m_status = disconnected;
    bool m_tooltipOutdated = true;
    ztk::auto_ptr<TrayCommand> m_commands;
};

} // namespace CKavrel
