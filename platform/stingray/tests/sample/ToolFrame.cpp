/*
 * Adds two manager-made toolbars to the docked sample frame, one of them holding a combo box, and
 * records the commands they send. The constructor ties the manager to the frame and gives it the
 * button map before any window exists; OnCreate then defines the toolbars and has them docked.
 * Commands and notifications end in OnCmdMsg.
 */
#include "ToolFrame.h"

#include <cstring>

namespace kitsample {

IMPLEMENT_BUTTON(ComboButton)

BOOL ComboButton::CreateWnd(CWnd* pParentWnd, DWORD dwStyle, CRect& rect, int nID)
{
    // A drop-down combo box takes its creation height as that of the field plus the open list, so
    // the button's own height would leave the list no room. With rect.top at 4, the bottom becomes
    // 124.
    CRect dropped(rect.left, rect.top, rect.right, rect.top + 120);
    if (!CComboBox::Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, dropped, pParentWnd,
                           static_cast<UINT>(nID)))
        return FALSE;
    OnFontCreateAndSet();
    return TRUE;
}

BOOL ComboButton::InformBtn(UINT nCode, void* pData)
{
    // The code is noted before the checks, so refused calls appear in informCodes too.
    informCodes.push_back(nCode);
    if (nCode != addString || !pData || !m_hWnd)
        return FALSE;
    AddString(static_cast<const char*>(pData));
    return TRUE;
}

namespace {

BEGIN_BUTTON_MAP(kitButtons)
    WND_BUTTON(ComboButton, ID_KIT_TARGET, IDC_KIT_TARGET_COMBO, 0, 120, 22)
END_BUTTON_MAP()

const UINT targetButtons[] = {ID_KIT_TARGET, 0, ID_FILE_OPEN};

} // namespace

BEGIN_MESSAGE_MAP(ToolFrame, KitFrame)
    ON_WM_CREATE()
END_MESSAGE_MAP()

ToolFrame::ToolFrame() : manager(this)
{
    SetControlBarManager(&manager);
    manager.SetButtonMap(kitButtons);
}

ToolFrame::~ToolFrame() = default;

int ToolFrame::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (KitFrame::OnCreate(lpcs) == -1)
        return -1;
    if (!manager.LoadToolBar(IDR_KIT_TOOLBAR))
        return -1;
    const std::vector<UINT>& standard = manager.GetLoadedButtons();
    manager.DefineDefaultToolBar(IDW_KIT_STANDARD_BAR, "Standard", static_cast<UINT>(standard.size()), standard.data());
    manager.DefineDefaultToolBar(IDW_KIT_TARGET_BAR, "Target", 3, targetButtons, CBRS_ALIGN_ANY,
                                 AFX_IDW_DOCKBAR_TOP, IDW_KIT_STANDARD_BAR);
    return manager.SetDefaultDockState() ? 0 : -1;
}

BOOL ToolFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The sample takes every command of its buttons and its combo box.
    const bool own = nID == IDC_KIT_TARGET_COMBO || (nID >= ID_FILE_NEW && nID <= ID_APP_ABOUT);
    // A non-null pHandlerInfo only asks who would handle the command, so it goes to the base and
    // is not recorded. A selection change in the combo box (CBN_SELCHANGE, 1) is stored as
    // (0x8101, 1), while update requests merely enable the item.
    if (own && !pHandlerInfo && (nCode != CN_COMMAND || nID != 0))
    {
        if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI))
            commands.emplace_back(nID, nCode);
        else if (pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    return KitFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

} // namespace kitsample
