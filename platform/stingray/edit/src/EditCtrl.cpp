/*
 * Puts an edit view where a dialog template has a placeholder item: AttachControl copies the
 * item's rectangle and disabled state, then creates the control under the item's id.
 */
#include <secedit/View.h>

IMPLEMENT_DYNAMIC(SECEditCtrl, SECEditView)

SECEditCtrl::SECEditCtrl() = default;

SECEditCtrl::~SECEditCtrl()
{
    // Destroying the window here lets its closing messages still reach this class's handlers.
    if (m_hWnd)
        DestroyWindow();
}

BOOL SECEditCtrl::AttachControl(CWnd* pParent, UINT nID, DWORD dwExStyle)
{
    HWND item = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    if (!item || m_hWnd)
        return FALSE;
    CRect rect;
    ::GetWindowRect(item, &rect);
    // CreateEx places a child in its parent's client coordinates, but GetWindowRect gives screen
    // ones.
    pParent->ScreenToClient(&rect);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | (::GetWindowLongA(item, GWL_STYLE) & WS_DISABLED);
    // The placeholder steps aside: hidden, without its id, and the control takes its place in the tab order.
    ::ShowWindow(item, SW_HIDE);
    ::SetWindowLongPtrA(item, GWLP_ID, 0);
    if (!CreateEx(dwExStyle, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_IBEAM)), nullptr, style, rect,
                  pParent, nID))
        return FALSE;
    ::SetWindowPos(m_hWnd, item, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}
