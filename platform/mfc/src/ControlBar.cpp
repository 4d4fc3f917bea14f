/*
 * Implements the common base of the bars along a frame's edges. A bar registers with its frame on
 * creation and leaves it on destruction. WM_SIZEPARENT lays it out: each visible, aligned bar cuts
 * its strip off the rectangle passed along, so bars that get the message earlier lie further out.
 * Showing and hiding can be deferred in state flags, which IsVisible honours at once and the next
 * placing pass carries out. Messages from the bar's children go on to its owner, and mouse presses
 * go to the dock context if there is one.
 */
#include <afxwin.h>

#include "ChildPlacement.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEACTIVATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr), m_pDockBar(nullptr), m_pDockContext(nullptr),
      m_bAutoDelete(FALSE), m_nStateFlags(0), m_cxLeftBorder(0), m_cxRightBorder(0), m_cyTopBorder(0),
      m_cyBottomBorder(0), m_nMRUWidth(32767)
{
}

CControlBar::~CControlBar() { delete m_pDockContext; }

void CControlBar::PostNcDestroy()
{
    // With m_bAutoDelete set, the object must have come from new, and nothing may touch it after
    // this call.
    if (m_bAutoDelete)
        delete this;
}

int CControlBar::OnCreate(LPCREATESTRUCTA)
{
    if (Default() == -1)
        return -1;
    // Registration happens only if the parent is a frame with a permanent object. A dock site or
    // owner set before creation is kept.
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(::GetParent(m_hWnd))))
    {
        if (!m_pDockSite)
            m_pDockSite = frame;
        m_pDockSite->AddControlBar(this);
        if (!m_hWndOwner)
            m_hWndOwner = m_pDockSite->m_hWnd;
    }
    return 0;
}

void CControlBar::OnDestroy()
{
    // The dock bar and the frame are told while the window still exists, before Default finishes
    // the message.
    if (m_pDockBar)
        m_pDockBar->RemoveControlBar(this);
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    Default();
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    {
        // The bar's children notify the frame that owns the bar unless the bar takes them.
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        // Comparing with m_hWnd keeps a bar that is its own owner from sending itself the message
        // without end.
        if (HWND owner = GetOwner()->GetSafeHwnd(); owner && owner != m_hWnd)
            return ::SendMessageA(owner, message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

// State ----------------------------------------------------------------------------------------

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // The context is made once and stays until the destructor. A later call, even with 0, changes
    // only m_dwDockStyle.
    if (!m_pDockContext && dwDockStyle)
        m_pDockContext = new CDockContext(this);
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    if (m_dwStyle == dwStyle)
        return;
    // This only repaints; a changed alignment moves the bar at the next WM_SIZEPARENT.
    m_dwStyle = dwStyle;
    if (m_hWnd)
        Invalidate();
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

BOOL CControlBar::IsVisible() const
{
    // A pending change counts as done, so the layout can make or free the room before the window
    // itself is shown or hidden.
    if (m_nStateFlags & delayHide)
        return FALSE;
    if (m_nStateFlags & delayShow)
        return TRUE;
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // The frame around the dock bar wins, as it can differ from m_pDockSite; without one, the dock
    // site is the answer.
    if (m_pDockBar && m_pDockBar->m_hWnd)
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(::GetParent(m_pDockBar->m_hWnd))))
            return frame;
    return m_pDockSite;
}

void CControlBar::DelayShow(BOOL bShow)
{
    // A new request replaces the pending one, and a flag is set only if the window has to change.
    // Hiding a visible bar sets delayHide; asking to show it again before the layout clears that
    // and leaves nothing to do.
    m_nStateFlags &= ~(delayHide | delayShow);
    BOOL visible = m_hWnd && (GetStyle() & WS_VISIBLE);
    if (bShow && !visible)
        m_nStateFlags |= delayShow;
    else if (!bShow && visible)
        m_nStateFlags |= delayHide;
}

void CControlBar::applyDelayShow()
{
    // SW_SHOWNA shows the bar without activating it, so the user's current window keeps the
    // activation.
    if (m_nStateFlags & delayShow)
        ShowWindow(SW_SHOWNA);
    else if (m_nStateFlags & delayHide)
        ShowWindow(SW_HIDE);
    m_nStateFlags &= ~(delayHide | delayShow);
}

// Layout -----------------------------------------------------------------------------------------

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = m_sizeDefault;
    // 32767 asks for all the room there is, and layoutInParent cuts it down. A default of 100 by
    // 26, stretched horizontally in 800 pixels, leaves here as 32767 by 26 and ends as 800 by 26.
    if (bStretch && bHorz)
        size.cx = 32767;
    else if (bStretch)
        size.cy = 32767;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL) const
{
    // Each border style takes one pixel more, matching the line that DrawBorders paints on that
    // side.
    rect.DeflateRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += 1;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += 1;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= 1;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= 1;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto& layout = *reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A null hDWP marks a pass that only measures: the rectangle shrinks, but nothing is moved,
    // shown or hidden.
    if (layout.hDWP)
        applyDelayShow();
    if (!IsVisible() || !(m_dwStyle & CBRS_ALIGN_ANY))
        return 0;
    layoutInParent(layout, CalcFixedLayout(layout.bStretch, (m_dwStyle & CBRS_ORIENT_HORZ) != 0));
    return 0;
}

void CControlBar::layoutInParent(AFX_SIZEPARENTPARAMS& layout, CSize size)
{
    CRect rect(layout.rect);
    // The bar gets no more than the room left, and zero if earlier bars have used it all up.
    size.cx = std::max(0L, std::min(size.cx, static_cast<LONG>(rect.Width())));
    size.cy = std::max(0L, std::min(size.cy, static_cast<LONG>(rect.Height())));
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (align & CBRS_ALIGN_TOP)
    {
        // With 800 by 600 left from the origin and a top bar 26 high, the bar gets 0 to 26, and
        // the next one starts at 26 with a height of 574. sizeTotal adds up what the bars take.
        rect.bottom = rect.top + size.cy;
        layout.rect.top += size.cy;
        layout.sizeTotal.cy += size.cy;
    }
    else if (align & CBRS_ALIGN_BOTTOM)
    {
        rect.top = rect.bottom - size.cy;
        layout.rect.bottom -= size.cy;
        layout.sizeTotal.cy += size.cy;
    }
    else if (align & CBRS_ALIGN_LEFT)
    {
        rect.right = rect.left + size.cx;
        layout.rect.left += size.cx;
        layout.sizeTotal.cx += size.cx;
    }
    else if (align & CBRS_ALIGN_RIGHT)
    {
        rect.left = rect.right - size.cx;
        layout.rect.right -= size.cx;
        layout.sizeTotal.cx += size.cx;
    }
    // The returned handle must replace the old one, since the deferred-position structure can be
    // reallocated as windows are added.
    if (layout.hDWP)
        layout.hDWP = afxlayout::deferPlace(layout.hDWP, m_hWnd, rect);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (IsVisible())
        OnUpdateCmdUI(m_pDockSite, static_cast<BOOL>(wParam));
    return 0;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Painting and the mouse -------------------------------------------------------------------------

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DoPaint(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    DrawBorders(pDC, rect);
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (m_dwStyle & CBRS_BORDER_LEFT)
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
    if (m_dwStyle & CBRS_BORDER_TOP)
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
    // The caller gets rect back as the area inside the borders, ready for painting the content.
    CalcInsideRect(rect, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    // TRUE reports the background as erased, so Windows does not erase it again.
    return TRUE;
}

int CControlBar::OnMouseActivate(CWnd*, UINT, UINT)
{
    if (!IsFloating())
        return static_cast<int>(Default());
    // A floating bar leaves the activation with its frame.
    if (m_pDockSite)
        ::SetActiveWindow(m_pDockSite->m_hWnd);
    // MA_NOACTIVATE stops only the activation; the click itself still reaches the bar.
    return MA_NOACTIVATE;
}

void CControlBar::OnLButtonDown(UINT, CPoint point)
{
    if (m_pDockContext)
        m_pDockContext->StartDrag(point);
    else
        Default();
}

void CControlBar::OnLButtonDblClk(UINT, CPoint)
{
    if (m_pDockContext)
        m_pDockContext->ToggleDocking();
    else
        Default();
}
