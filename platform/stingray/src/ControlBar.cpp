/*
 * Implements a dockable bar that can carry a gripper strip with close and expand buttons, an edge
 * and one child window filling the rest. The extended style decides which parts exist;
 * gripperPartRect works out their places for both painting and mouse hits, so the two agree. Sizes
 * are kept apart for docked horizontally, docked vertically and floating, and travel through
 * GetBarInfo and SetBarInfo with the dock state. Changes to size or extended style place the child
 * again through GetInsideRect.
 */
#include <stingray/AuxData.h>
#include <stingray/ControlBar.h>
#include <stingray/ControlBarInfo.h>
#include <algorithm>

IMPLEMENT_DYNAMIC(SECControlBar, CControlBar)

BEGIN_MESSAGE_MAP(SECControlBar, CControlBar)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

namespace {

const CSize defaultBarSize(150, 150);
// An expanded bar's share weighs this much more than its neighbours'.
constexpr float expandedWeight = 100.0f;

} // namespace

SECControlBar::SECControlBar()
    : m_dwExStyle(0), m_szDockHorz(defaultBarSize), m_szDockVert(defaultBarSize), m_szFloat(defaultBarSize),
      m_fPctWidth(1.0f), m_bExpanded(FALSE)
{
}

SECControlBar::~SECControlBar() = default;

BOOL SECControlBar::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                           const RECT& rect, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The CBRS bits are kept in m_dwStyle, where MFC's bar code reads them, and are masked out of
    // the window style below.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_dwExStyle = dwExStyle;
    CRect area(rect);
    // An empty rectangle, as the shorter Create passes, leaves all three sizes at the 150 by 150
    // default.
    if (!area.IsRectEmpty())
        m_szDockHorz = m_szDockVert = m_szFloat = area.Size();
    if (!lpszClassName)
        lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!CreateEx(0, lpszClassName, lpszWindowName, (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  area, pParentWnd, nID))
        return FALSE;
    if (pContext && pContext->m_pNewViewClass)
    {
        if (!AfxCreateView(pContext, this, AFX_IDW_PANE_FIRST))
            return FALSE;
        // Sizing during the window's creation came before the view existed, so the view is placed
        // here.
        placeChild();
    }
    return TRUE;
}

BOOL SECControlBar::Create(CWnd* pParentWnd, LPCSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                           CCreateContext* pContext)
{
    return Create(nullptr, lpszWindowName, nID, dwStyle, dwExStyle, CRect(0, 0, 0, 0), pParentWnd, pContext);
}

void SECControlBar::SetExBarStyle(DWORD dwExStyle, BOOL bUpdate)
{
    m_dwExStyle = dwExStyle;
    if (bUpdate && m_hWnd)
    {
        // The gripper and edge flags change the inside rectangle, so the child must move before
        // the repaint.
        placeChild();
        Invalidate();
    }
}

// Layout -------------------------------------------------------------------------------------------

CSize SECControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    if (m_dwStyle & CBRS_FLOATING)
        return m_szFloat;
    return bHorz ? m_szDockHorz : m_szDockVert;
}

float SECControlBar::rowShare() const
{
    if ((m_dwStyle & CBRS_FLOATING) || !(m_dwExStyle & SECBAR_EX_STRETCH))
        return 0.0f;
    // A bar of weight 1 counts as 100 when expanded, against 1 for a plain neighbour. A weight of
    // 0 stays 0 even then.
    return m_bExpanded ? m_fPctWidth * expandedWeight : m_fPctWidth;
}

BOOL SECControlBar::hasGripper() const { return (m_dwExStyle & SECBAR_EX_GRIPPER) && !(m_dwStyle & CBRS_FLOATING); }

CRect SECControlBar::gripperPartRect(GripperPart part) const
{
    if (!hasGripper() || part == partNone)
        return CRect();
    CRect frame = borderedRect();
    // Docked at the top or bottom: a vertical strip at the left, its buttons from the top;
    // at the left or right: a strip along the top, its buttons from the right.
    const bool verticalStrip = dockedHorizontally();
    CRect strip = verticalStrip ? CRect(frame.left, frame.top, frame.left + gripperSize, frame.bottom)
                                : CRect(frame.left, frame.top, frame.right, frame.top + gripperSize);
    if (part == partGripper)
        return strip;
    int slot = 0;
    if (part == partExpand)
    {
        if (!(m_dwExStyle & SECBAR_EX_EXPANDBUTTON))
            return CRect();
        // The close button has slot 0; the expand button moves up to that slot when there is no
        // close button.
        slot = (m_dwExStyle & SECBAR_EX_CLOSEBUTTON) ? 1 : 0;
    }
    else if (!(m_dwExStyle & SECBAR_EX_CLOSEBUTTON))
    {
        return CRect();
    }
    // Slot 0 starts one inset from the strip's end; slot 1 starts a button and another inset
    // further on.
    int offset = buttonInset + slot * (buttonSize + buttonInset);
    if (verticalStrip)
        return CRect(strip.left + gripperInset, strip.top + offset, strip.left + gripperInset + buttonSize,
                     strip.top + offset + buttonSize);
    return CRect(strip.right - offset - buttonSize, strip.top + gripperInset, strip.right - offset,
                 strip.top + gripperInset + buttonSize);
}

SECControlBar::GripperPart SECControlBar::gripperHit(CPoint point) const
{
    // The buttons lie inside the strip, so they are tested before it. A part that doesn't exist
    // has an empty rectangle, which contains no point.
    for (GripperPart part : {partClose, partExpand, partGripper})
        if (gripperPartRect(part).PtInRect(point))
            return part;
    return partNone;
}

CRect SECControlBar::borderedRect() const
{
    CRect rect;
    GetClientRect(&rect);
    CalcInsideRect(rect, dockedHorizontally());
    // The edge drawn in DoPaint is one pixel wide, so deflating by 2 leaves at least a pixel clear
    // inside it.
    if (m_dwExStyle & SECBAR_EX_BORDERS)
        rect.DeflateRect(2, 2);
    return rect;
}

void SECControlBar::GetInsideRect(CRect& rectInside) const
{
    rectInside = borderedRect();
    if (hasGripper())
    {
        if (dockedHorizontally())
            rectInside.left += gripperSize;
        else
            rectInside.top += gripperSize;
    }
}

void SECControlBar::placeChild()
{
    HWND child = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    // Without a child of the pane id, the topmost child is the one placed; further children are
    // left where they are.
    if (!child)
        child = ::GetTopWindow(m_hWnd);
    if (!child)
        return;
    // A bar smaller than its gripper and borders gives a negative width or height, which is
    // clamped to 0 below.
    CRect inside;
    GetInsideRect(inside);
    ::SetWindowPos(child, nullptr, inside.left, inside.top, std::max(0, static_cast<int>(inside.Width())),
                   std::max(0, static_cast<int>(inside.Height())), SWP_NOZORDER | SWP_NOACTIVATE);
}

void SECControlBar::OnSize(UINT, int, int)
{
    placeChild();
    // The strip, its lines and the edge all depend on the client size, so the whole bar repaints.
    Invalidate();
}

// Painting -------------------------------------------------------------------------------------------

// The paint fills the face: erasing first would only draw it twice.
BOOL SECControlBar::OnEraseBkgnd(CDC*) { return TRUE; }

void SECControlBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC* canvas = m_paintBuffer.Begin(dc, client.Size());
    // When the buffer gives no canvas, the bar paints straight to the window and End is not
    // called.
    CDC* target = canvas ? canvas : &dc;
    target->FillSolidRect(&client, secData.clrBtnFace);
    DoPaint(target);
    if (canvas)
        m_paintBuffer.End(dc);
}

void SECControlBar::DoPaint(CDC* pDC)
{
    // The base paints first, so the edge and the gripper come out on top of it.
    CControlBar::DoPaint(pDC);
    if (m_dwExStyle & SECBAR_EX_BORDERS)
    {
        CRect client;
        GetClientRect(&client);
        pDC->Draw3dRect(&client, secData.clrBtnHilite, secData.clrBtnShadow);
    }
    if (hasGripper())
    {
        CRect strip = gripperPartRect(partGripper);
        DrawGripper(pDC, strip);
    }
}

void SECControlBar::DrawGripper(CDC* pDC, CRect& rect)
{
    const bool verticalStrip = dockedHorizontally();
    CRect close = gripperPartRect(partClose);
    if (!close.IsRectEmpty())
        pDC->DrawFrameControl(&close, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
    CRect expand = gripperPartRect(partExpand);
    if (!expand.IsRectEmpty())
        pDC->DrawFrameControl(&expand, DFC_CAPTION, (m_bExpanded ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) | DFCS_FLAT);
    // The lines run along what the buttons left of the strip.
    CRect lines(rect);
    lines.DeflateRect(1, 1);
    // Each button can only shorten the lines further, so the result doesn't depend on the order of
    // the two.
    for (const CRect& button : {close, expand})
    {
        if (button.IsRectEmpty())
            continue;
        if (verticalStrip)
            lines.top = std::max(lines.top, button.bottom + buttonInset);
        else
            lines.right = std::min(lines.right, button.left - buttonInset);
    }
    // Two ridges, each 3 pixels thick and starting 4 apart: they cover offsets 1 to 3 and 5 to 7
    // from gripperInset, with one pixel between them.
    for (int line = 0; line < 2; ++line)
    {
        if (verticalStrip)
        {
            int x = rect.left + gripperInset + 1 + line * 4;
            pDC->Draw3dRect(x, lines.top, 3, lines.Height(), secData.clrBtnHilite, secData.clrBtnShadow);
        }
        else
        {
            int y = rect.top + gripperInset + 1 + line * 4;
            pDC->Draw3dRect(lines.left, y, lines.Width(), 3, secData.clrBtnHilite, secData.clrBtnShadow);
        }
    }
}

void SECControlBar::OnSysColorChange()
{
    // The colours are shared by all users of secData and must be read again before the repaint, or
    // the bar would paint in the old ones.
    secData.UpdateSysColors();
    Invalidate();
}

// The mouse -----------------------------------------------------------------------------------------

void SECControlBar::OnLButtonDown(UINT, CPoint point)
{
    switch (gripperHit(point))
    {
    case partClose:
        // The last FALSE asks for no delay, so the bar is hidden at once. A bar without a dock
        // site ignores the press.
        if (m_pDockSite)
            m_pDockSite->ShowControlBar(this, FALSE, FALSE);
        break;
    case partExpand:
        m_bExpanded = !m_bExpanded;
        // The new layout makes the changed rowShare count. The repaint is still needed if the size
        // stays the same, because the expand button's symbol changes.
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
        Invalidate();
        break;
    case partGripper:
        if (m_pDockContext)
            m_pDockContext->StartDrag(point);
        break;
    default: Default(); break;
    }
}

void SECControlBar::OnLButtonDblClk(UINT, CPoint point)
{
    GripperPart part = gripperHit(point);
    if (part == partClose || part == partExpand)
        return;  // a quick second click on a button is no toggle
    // A double click on the gripper or elsewhere on the bar's own area switches between docked and
    // floating.
    if (m_pDockContext)
        m_pDockContext->ToggleDocking();
    else
        Default();
}

// Dock state and ids -----------------------------------------------------------------------------------

void SECControlBar::GetBarInfo(CControlBarInfo* pInfo)
{
    CControlBar::GetBarInfo(pInfo);
    // A plain MFC record has no room for these fields, so it gets the base class's state only.
    if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo))
    {
        info->m_szDockHorz = m_szDockHorz;
        info->m_szDockVert = m_szDockVert;
        info->m_szMRUFloat = m_szFloat;
        info->m_fPctWidth = m_fPctWidth;
        info->m_dwStyle = m_dwStyle;
        info->m_dwExStyle = m_dwExStyle;
        info->m_dwDockingStyle = m_dwDockStyle;
        info->m_strClassName = GetRuntimeClass()->m_lpszClassName;
        GetWindowText(info->m_strWindowName);
    }
}

void SECControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd)
{
    if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo))
    {
        // Set before the base call, so that any layout it causes already uses the restored sizes.
        m_szDockHorz = info->m_szDockHorz;
        m_szDockVert = info->m_szDockVert;
        m_szFloat = info->m_szMRUFloat;
        // A negative weight in the record becomes 0, so rowShare never goes below 0 through it.
        m_fPctWidth = info->m_fPctWidth < 0.0f ? 0.0f : info->m_fPctWidth;
        m_dwExStyle = info->m_dwExStyle;
    }
    CControlBar::SetBarInfo(pInfo, pFrameWnd);
}

UINT SECControlBar::GetUniqueBarID(CFrameWnd* pFrame, UINT nStart)
{
    UINT id = nStart;
    // With 100 and 101 taken, a start of 100 gives 102. Both docked or floating bars and the
    // frame's other child windows count as taken. A null frame gives nStart back, and 0 means the
    // ids ran out. Nothing is reserved: a second call before the bar is made gives the same id.
    while (pFrame && id != 0 && (pFrame->GetControlBar(id) || ::GetDlgItem(pFrame->m_hWnd, static_cast<int>(id))))
        ++id;
    return id;
}
