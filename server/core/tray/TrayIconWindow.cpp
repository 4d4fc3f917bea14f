/*
 * Turns project reports and the icon's mouse messages into an icon, a tooltip and the tray menu. A
 * connect or disconnect swaps the icon at once but only marks the tooltip outdated; the next mouse
 * message rebuilds it, before a right-button release opens the menu. The chosen command goes to
 * the TrayCommand object made in the constructor; without that object no menu opens.
 */
#include "TrayIconWindow.h"

#include "TrayResources.h"

namespace CKavrel {

// The same text gives the same message number to every process of the desktop session, so a poster
// needs only the text.
const UINT CKTrayIconWindow::s_connectedMessage = RegisterWindowMessageW(kProjectConnectedMessage);
const UINT CKTrayIconWindow::s_disconnectedMessage = RegisterWindowMessageW(kProjectDisconnectedMessage);

namespace {

// Position of the "Log" popup in the tray menu's popup.
constexpr int kLogPopupPosition = 4;

// The menu resource, destroyed with the holder.
class LoadedMenu {
public:
    explicit LoadedMenu(UINT id) : m_menu(LoadMenuW(ATL::resourceInstance(), MAKEINTRESOURCEW(id))) {}
    ~LoadedMenu()
    {
        if (m_menu)
            DestroyMenu(m_menu);
    }
    LoadedMenu(const LoadedMenu&) = delete;
    LoadedMenu& operator=(const LoadedMenu&) = delete;

    // TrackPopupMenu needs a popup, so the loaded menu's first submenu is taken. It belongs to
    // m_menu and ends with the holder.
    HMENU popup() const { return m_menu ? GetSubMenu(m_menu, 0) : nullptr; }

private:
    HMENU m_menu;
};

} // namespace

CKTrayIconWindow::CKTrayIconWindow(info::ObjectModelSources sources)
{
    // No window exists yet, so this only stores the id, which the later NIM_ADD uses.
    SetIcon(IDI_PROJECT_DISCONNECTED);
    try {
        m_commands = new TrayCommand(this, std::move(sources));
    } catch (...) {
        // The icon runs without its menu.
    }
}

CKTrayIconWindow::~CKTrayIconWindow()
{
    SetVisible(false);
    m_commands.reset();
}

const wchar_t* CKTrayIconWindow::statusText(DWORD status)
{
    switch (status) {
    case connected: return L"CKavrel7 is connected";
    case disconnected: return L"CKavrel7 is disconnected";
    default: return L"Unknown status";
    }
}

LRESULT CKTrayIconWindow::OnIconMessage(UINT, WPARAM, LPARAM mouseMessage, BOOL&)
{
    if (m_tooltipOutdated)
        rebuildTooltip();
    if (mouseMessage == WM_RBUTTONUP)
        runMenu();
    return 0;
}

LRESULT CKTrayIconWindow::OnProjectConnected(UINT, WPARAM, LPARAM, BOOL&)
{
    showStatus(IDI_PROJECT_CONNECTED, connected);
    return 0;
}

LRESULT CKTrayIconWindow::OnProjectDisconnected(UINT, WPARAM, LPARAM, BOOL&)
{
    showStatus(IDI_PROJECT_DISCONNECTED, disconnected);
    return 0;
}

void CKTrayIconWindow::showStatus(WORD iconId, Status status)
{
    // This shell call still carries the previous tooltip text.
    SetIcon(iconId);
    m_status = status;
    m_tooltipOutdated = true;
}

void CKTrayIconWindow::rebuildTooltip()
{
    m_tooltipOutdated = false;
    SetTooltipText(statusText(m_status));
}

void CKTrayIconWindow::runMenu()
{
    if (!m_commands)
        return;
    UINT command = 0;
    {
        const LoadedMenu menu(IDR_TRAY_MENU);
        HMENU popup = menu.popup();
        if (!popup)
            return;
        POINT cursor{};
        GetCursorPos(&cursor);
        // Without the foreground, the menu would not close when the user clicks elsewhere.
        SetForegroundWindow(m_hWnd);
        m_commands->showLogState(GetSubMenu(popup, kLogPopupPosition));
        // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND; a dismissed menu
        // gives 0.
        command = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                                                   m_hWnd, nullptr));
        PostMessage(WM_NULL);
    }
    // The commands object stays alive while its command runs (a dialog nests the loop).
    const ztk::auto_ptr<TrayCommand> commands = m_commands;
    commands->execute(command);
}

} // namespace CKavrel
