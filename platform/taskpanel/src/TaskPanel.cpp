// The panel window: creation, locking, look-ups, the mouse and the tooltip.
#include <taskpanel/TaskPanel.h>

#include <afxcmn.h>

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CXTPTaskPanel, CWnd)

BEGIN_MESSAGE_MAP(CXTPTaskPanel, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_CAPTURECHANGED()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CXTPTaskPanel::CXTPTaskPanel()
    : m_pGroups(nullptr), m_pImageManager(new CXTPImageManager), m_bLockRedraw(FALSE), m_bLayoutDirty(FALSE),
      m_nContentHeight(0), m_nScrollOffset(0), m_pPressed(nullptr), m_pHot(nullptr), m_hWndTip(nullptr)
{
    m_pGroups = new CXTPTaskPanelItems(this, nullptr);
}

// The groups and their items go first (they tell the panel), then the window.
CXTPTaskPanel::~CXTPTaskPanel()
{
    m_pGroups->Clear(FALSE);
    delete m_pGroups;
    m_pGroups = nullptr;
    // The window has to go while the object is still a CXTPTaskPanel; in the base destructor this
    // class's OnDestroy would no longer be reached.
    if (::IsWindow(m_hWnd))
        DestroyWindow();
    delete m_pImageManager;
}

BOOL CXTPTaskPanel::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // With CS_DBLCLKS the second press of a double click comes as WM_LBUTTONDBLCLK, which the
    // message map does not take, so a double click counts as one click.
    LPCSTR windowClass =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!CreateEx(0, windowClass, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    createFonts();
    createTooltip();
    // Groups may have been added before the window existed and been laid out at the default width;
    // this fits them to the real client area.
    Reposition(FALSE);
    return TRUE;
}

void CXTPTaskPanel::createFonts()
{
    LOGFONTA font{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    m_fontItem.CreateFontIndirect(&font);
    font.lfUnderline = TRUE;
    m_fontLink.CreateFontIndirect(&font);
    // The same LOGFONT is reused for all three fonts, so the underline must be taken off again
    // before the caption font is made.
    font.lfUnderline = FALSE;
    font.lfWeight = FW_BOLD;
    m_fontCaption.CreateFontIndirect(&font);
}

// One tool over the hot item, its rectangle and text changed as the mouse moves.
void CXTPTaskPanel::createTooltip()
{
    AfxInitCommonControls();
    m_hWndTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                  nullptr, nullptr);
    // The panel works without a tooltip window; the later users of the handle check it for null.
    if (!m_hWndTip)
        return;
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    // The window and this id together name the tool; updateTooltip must pass the same pair to
    // reach it.
    tool.uId = 1;
    tool.lpszText = const_cast<LPSTR>("");
    ::SendMessageA(m_hWndTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hWndTip, TTM_SETMAXTIPWIDTH, 0, 400);
}

void CXTPTaskPanel::updateTooltip()
{
    if (!m_hWndTip)
        return;
    CString text = m_pHot ? m_pHot->GetTooltip() : CString();
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = 1;
    // An empty rectangle keeps the tool from being hit when there is no hot item or it has no
    // tooltip text.
    tool.rect = text.IsEmpty() ? CRect(0, 0, 0, 0) : GetClientItemRect(m_pHot);
    // The pointer refers to the local string, which outlives both synchronous sends below.
    tool.lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
    ::SendMessageA(m_hWndTip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(m_hWndTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CXTPTaskPanel::OnDestroy()
{
    if (m_hWndTip)
        ::DestroyWindow(m_hWndTip);
    m_hWndTip = nullptr;
    // The handle and both item pointers are cleared so that calls arriving after the window is
    // gone find nothing to work on.
    m_pHot = m_pPressed = nullptr;
    CWnd::OnDestroy();
}

void CXTPTaskPanel::SetLockRedraw(BOOL bLockRedraw)
{
    if (m_bLockRedraw == bLockRedraw)
        return;
    // The lock is a flag, not a count: two calls with TRUE are undone by a single FALSE. It must
    // change before the calls below, since Reposition and Redraw do nothing while it is set.
    m_bLockRedraw = bLockRedraw;
    if (m_bLockRedraw)
        return;
    Reposition(FALSE);
    Redraw();
}

void CXTPTaskPanel::Redraw(LPCRECT lpRect, BOOL)
{
    if (m_bLockRedraw || !::IsWindow(m_hWnd))
        return;
    ::RedrawWindow(m_hWnd, lpRect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CXTPTaskPanel::OnItemsChanged()
{
    if (m_bLockRedraw)
    {
        m_bLayoutDirty = TRUE;
        return;
    }
    // The layout is done at once, so rectangles and hit tests are right on return, while painting
    // waits for WM_PAINT. Ten changes thus cost ten layouts unless the panel is locked around
    // them.
    Reposition(FALSE);
    if (::IsWindow(m_hWnd))
        Invalidate(FALSE);
}

void CXTPTaskPanel::OnItemRemoving(CXTPTaskPanelItem* pItem)
{
    if (m_pPressed == pItem)
        m_pPressed = nullptr;
    if (m_pHot == pItem)
    {
        // Cleared before the tooltip update, which reads m_pHot and would otherwise use the item
        // about to be deleted.
        m_pHot = nullptr;
        updateTooltip();
    }
}

CXTPTaskPanelGroup* CXTPTaskPanel::FindGroup(UINT nID) const
{
    for (int g = 0; g < m_pGroups->GetCount(); ++g)
    {
        auto* group = dynamic_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(g));
        if (group && group->GetID() == nID)
            return group;
    }
    return nullptr;
}

CXTPTaskPanelGroupItem* CXTPTaskPanel::FindItem(UINT nID) const
{
    for (int g = 0; g < m_pGroups->GetCount(); ++g)
    {
        auto* group = dynamic_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(g));
        if (!group)
            continue;
        // Collapsed groups are searched too. If an id occurs twice, the topmost group holding it
        // wins.
        if (auto* item = dynamic_cast<CXTPTaskPanelGroupItem*>(group->GetItems()->Find(nID)))
            return item;
    }
    return nullptr;
}

// The message is sent synchronously, and the owner may delete the item while handling it. Callers
// must not use pItem afterwards without checking that it still exists.
BOOL CXTPTaskPanel::NotifyOwner(UINT nCode, CXTPTaskPanelItem* pItem)
{
    CWnd* owner = GetOwner();
    if (!owner || !::IsWindow(owner->m_hWnd))
        return FALSE;
    return ::SendMessageA(owner->m_hWnd, XTPWM_TASKPANEL_NOTIFY, nCode, reinterpret_cast<LPARAM>(pItem)) != 0;
}

// A link reports its click; a caption reports it and, when nobody took it, opens or closes
// its group. Text items do nothing.
void CXTPTaskPanel::click(CXTPTaskPanelItem* pItem)
{
    if (auto* group = dynamic_cast<CXTPTaskPanelGroup*>(pItem))
    {
        if (NotifyOwner(XTP_TPN_CLICK, group))
            return;
        // GetIndex compares pointers without dereferencing them, so it can be asked about a group
        // that has been deleted.
        if (m_pGroups && m_pGroups->GetIndex(group) >= 0)  // the owner may have removed it
            group->SetExpanded(!group->IsExpanded());
        return;
    }
    if (pItem->GetType() == xtpTaskItemTypeLink)
        NotifyOwner(XTP_TPN_CLICK, pItem);
}

void CXTPTaskPanel::OnLButtonDown(UINT, CPoint point)
{
    // The press is only remembered here; the click is decided on release. The capture brings the
    // release to this window even when the pointer has left it.
    m_pPressed = HitTest(point);
    if (m_pPressed)
        SetCapture();
}

void CXTPTaskPanel::OnLButtonUp(UINT, CPoint point)
{
    // Saved first because ReleaseCapture sends WM_CAPTURECHANGED, whose handler clears m_pPressed.
    CXTPTaskPanelItem* pressed = m_pPressed;
    m_pPressed = nullptr;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CXTPTaskPanelItem* item = HitTest(point);
    // Pressing one link and releasing over another, or over empty space, is no click.
    if (item && item == pressed)
        click(item);
}

// Losing the capture to another window cancels the pending click.
void CXTPTaskPanel::OnCaptureChanged(CWnd*) { m_pPressed = nullptr; }

void CXTPTaskPanel::OnMouseMove(UINT nFlags, CPoint point)
{
    // The hot item is set before the message is relayed, so the tooltip control tests the move
    // against the new rectangle and text. The tool does not subclass the panel, hence the relaying
    // by hand.
    setHot(HitTest(point));
    if (m_hWndTip)
    {
        MSG msg{m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y), 0, {point.x, point.y}};
        ::SendMessageA(m_hWndTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // TME_LEAVE fires once per request, so it is asked for again on each move; without it the last
    // item would stay hot after the pointer left.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
}

LRESULT CXTPTaskPanel::OnMouseLeave(WPARAM, LPARAM)
{
    setHot(nullptr);
    return 0;
}

void CXTPTaskPanel::setHot(CXTPTaskPanelItem* pItem)
{
    if (pItem == m_pHot)
        return;
    // The old rectangle must be fetched before m_pHot changes; both places need repainting. A null
    // item gives an empty rectangle.
    CRect before = GetClientItemRect(m_pHot);
    m_pHot = pItem;
    CRect after = GetClientItemRect(m_pHot);
    if (!m_bLockRedraw)
    {
        InvalidateRect(&before, FALSE);
        InvalidateRect(&after, FALSE);
    }
    updateTooltip();
}

BOOL CXTPTaskPanel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT)
    {
        // WM_SETCURSOR carries no position, so the pointer is looked up and converted.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        CXTPTaskPanelItem* item = HitTest(point);
        if (item && (item->IsGroup() || item->GetType() == xtpTaskItemTypeLink))
        {
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            // Returning TRUE ends the handling here; the default would put the class's arrow back.
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CXTPTaskPanel::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Reposition(FALSE);
    if (!m_bLockRedraw)
        Invalidate(FALSE);
}
