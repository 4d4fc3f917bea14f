/*
 * Runs an MDI frame that can show a row of sheet tabs below its client area, passes menu keys to a
 * menu bar and gives menu items their toolbar images. Sheets report their creation, destruction,
 * activation and zoom, and the frame hands this on to the tabs and the menu bar. The list of
 * sheets is kept whether or not the tabs are shown. RecalcLayout ties the tab row to the MDI
 * client, so a change of mode ends with a new layout.
 */
#include <stingray/CustomToolBar.h>
#include <stingray/MenuBar.h>
#include <stingray/ToolBarManager.h>
#include <stingray/Workbook.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(SECWorkbookWnd, SECMDIFrameWnd)

BEGIN_MESSAGE_MAP(SECWorkbookWnd, SECMDIFrameWnd)
    ON_WM_INITMENUPOPUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT tabsID = AFX_IDW_PANE_FIRST + 0x80;

} // namespace

SECWorkbookWnd::SECWorkbookWnd()
    : m_bWorkbookMode(FALSE), m_bBmpMenus(FALSE), m_bOwnerDrawMenus(FALSE), m_bLastZoomed(FALSE),
      m_bAltAlone(FALSE), m_pActiveCtrlBar(nullptr), m_pMenuBar(nullptr)
{
}

// Workbook mode -------------------------------------------------------------------------------------

void SECWorkbookWnd::SetWorkbookMode(BOOL bWorkbookMode)
{
    if (m_bWorkbookMode == bWorkbookMode)
        return;
    m_bWorkbookMode = bWorkbookMode;
    // The tab window exists only in workbook mode and needs the frame's window as its parent.
    // Destroying it leaves m_sheets alone, so the tabs return complete when the mode is switched
    // on again.
    if (bWorkbookMode && !m_tabs.m_hWnd && m_hWnd)
        m_tabs.Create(this, tabsID);
    else if (!bWorkbookMode && m_tabs.m_hWnd)
        m_tabs.DestroyWindow();
    if (m_hWnd)
        RecalcLayout();
}

void SECWorkbookWnd::AddSheet(CWnd* pChild)
{
    HWND sheet = pChild->GetSafeHwnd();
    // A child without a window or one already listed is ignored, so a sheet never gets two tabs.
    if (!sheet || std::find(m_tabs.m_sheets.begin(), m_tabs.m_sheets.end(), sheet) != m_tabs.m_sheets.end())
        return;
    m_tabs.m_sheets.push_back(sheet);
    InvalidateAllTabs();
    UpdateWindowMenu();
}

void SECWorkbookWnd::RemoveSheet(CWnd* pChild)
{
    auto& sheets = m_tabs.m_sheets;
    auto found = std::find(sheets.begin(), sheets.end(), pChild->GetSafeHwnd());
    if (found == sheets.end())
        return;
    sheets.erase(found);
    InvalidateAllTabs();
    UpdateWindowMenu();
}

void SECWorkbookWnd::InvalidateAllTabs() { m_tabs.InvalidateTabs(); }

void SECWorkbookWnd::RecalcLayout(BOOL bNotify)
{
    // The tab row takes a strip below the MDI client: the pane's layout leaves it free.
    const int tabHeight = (m_bWorkbookMode && m_tabs.m_hWnd) ? m_tabs.GetHeight() : 0;
    // Set before the base class lays out the panes, because that layout is what honours the
    // border.
    m_rectBorder.bottom = tabHeight;
    SECMDIFrameWnd::RecalcLayout(bNotify);
    if (!tabHeight || !m_hWndMDIClient)
        return;
    CRect client;
    ::GetWindowRect(m_hWndMDIClient, &client);
    ScreenToClient(&client);
    // With the client's bottom at 500 and a row 24 pixels high, the strip runs from 500 to 524.
    CRect strip(client.left, client.bottom, client.right, client.bottom + tabHeight);
    CRect current;
    m_tabs.GetWindowRect(&current);
    ScreenToClient(&current);
    if (current != strip)  // a layout that moves nothing leaves the tabs unpainted
        m_tabs.SetWindowPos(nullptr, strip.left, strip.top, strip.Width(), strip.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Activation, zoom and the menus ----------------------------------------------------------------------

void SECWorkbookWnd::OnSheetActivate(CWnd*)
{
    // OnCmdMsg asks this bar before anything else; it is dropped so that commands reach the newly
    // activated sheet first.
    m_pActiveCtrlBar = nullptr;
    if (m_tabs.m_hWnd)
        m_tabs.Invalidate(FALSE);
    // Zoom is asked for anew, because the menu bar has to follow the sheet that is active now.
    BOOL zoomed = FALSE;
    MDIGetActive(&zoomed);
    OnMDIZoomChange(zoomed);
}

void SECWorkbookWnd::OnMDIZoomChange(BOOL bZoomed)
{
    m_bLastZoomed = bZoomed;
    if (m_pMenuBar && m_pMenuBar->m_hWnd)
        m_pMenuBar->OnZoomChange(0);
}

BOOL SECWorkbookWnd::ActivateMenu(UINT nChar)
{
    // FALSE whenever there is no visible menu bar or it does not take the key, so that the callers
    // can fall back on the usual handling.
    return m_pMenuBar && m_pMenuBar->m_hWnd && m_pMenuBar->IsWindowVisible() && m_pMenuBar->ActivateMenu(nChar);
}

BOOL SECWorkbookWnd::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_SYSKEYDOWN:
        if (pMsg->wParam == VK_F10)
            return ActivateMenu(0);
        // Bit 30 is set when the key was already down. Only the first press of Alt arms the flag;
        // its auto-repeat, or another key pressed with it, clears it again.
        m_bAltAlone = pMsg->wParam == VK_MENU && !(pMsg->lParam & (1 << 30));
        break;
    case WM_KEYDOWN: m_bAltAlone = FALSE; break;
    case WM_SYSKEYUP:
        // Alt went down and up with nothing in between: the menu bar is activated without a
        // letter.
        if (pMsg->wParam == VK_MENU && m_bAltAlone)
        {
            m_bAltAlone = FALSE;
            if (ActivateMenu(0))
                return TRUE;
        }
        break;
    case WM_SYSCHAR:
        m_bAltAlone = FALSE;
        // Alt with a letter arrives here as that character; if the menu bar does not take it, the
        // base class gets it.
        if (ActivateMenu(static_cast<UINT>(pMsg->wParam)))
            return TRUE;
        break;
    default: break;
    }
    return SECMDIFrameWnd::PreTranslateMessage(pMsg);
}

void SECWorkbookWnd::UpdateWindowMenu() {}

void SECWorkbookWnd::EnableBmpMenus(BOOL bEnable, BOOL bOwnerDraw)
{
    m_bBmpMenus = bEnable;
    // Owner drawing counts only together with bitmap menus: a call with FALSE, TRUE leaves both
    // off.
    m_bOwnerDrawMenus = bEnable && bOwnerDraw;
}

void SECWorkbookWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // The base class goes first, because its command updates can change the items that are walked
    // below.
    SECMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    auto* manager = dynamic_cast<SECToolBarManager*>(m_pControlBarManager);
    if (!m_bBmpMenus || bSysMenu || !manager || !pPopupMenu)
        return;
    // Bitmap menus: an item shows its command's toolbar image.
    HMENU menu = pPopupMenu->m_hMenu;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
    {
        UINT id = ::GetMenuItemID(menu, i);
        // A separator has ID 0 and an item that opens a submenu has -1; neither is a command with
        // an image.
        if (id == 0 || id == static_cast<UINT>(-1) || !manager->GetBmpMgr()->HasImage(id))
            continue;
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_BITMAP;
        if (::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item) && item.hbmpItem)
            continue;  // given at an earlier opening
        HBITMAP image = manager->GetBmpMgr()->CreateImageBitmap(id);
        item.hbmpItem = image;
        ::SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item);
        // Windows does not free an item's bitmap with its menu, so the handles are collected here
        // and deleted in OnDestroy.
        m_menuImages.push_back(image);
    }
}

void SECWorkbookWnd::OnDestroy()
{
    for (HBITMAP image : m_menuImages)
        ::DeleteObject(image);
    m_menuImages.clear();
    SECMDIFrameWnd::OnDestroy();
}

// Commands ------------------------------------------------------------------------------------------

BOOL SECWorkbookWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active control bar has first refusal of a command. One that is hidden or has lost its
    // window is passed over, and the usual MDI routing follows.
    if (m_pActiveCtrlBar && m_pActiveCtrlBar->m_hWnd && m_pActiveCtrlBar->IsWindowVisible() &&
        m_pActiveCtrlBar->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return SECMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
