/*
 * Moves one control bar between docked and floating, by a toggle or by dragging with the mouse. It
 * remembers the last docked place and floating position, so that ToggleDocking can return the bar
 * to either. StartDrag runs its own message loop under mouse capture and draws only an outline;
 * the bar itself moves after the loop, through DockControlBar or FloatControlBar of its dock site.
 */
#include <afxwin.h>

CDockContext::CDockContext(CControlBar* pBar)
    : m_pBar(pBar), m_pDockSite(pBar->m_pDockSite), m_uMRUDockID(0), m_dwMRUFloatStyle(CBRS_ALIGN_TOP),
      m_ptMRUFloatPos(CW_USEDEFAULT, CW_USEDEFAULT), m_bDragging(FALSE)
{
}

CDockContext::~CDockContext() = default;

void CDockContext::rememberDockedPlace()
{
    CDockBar* dock = m_pBar->m_pDockBar;
    // A floating bar leaves the stored place alone, so the last docked one survives.
    if (!dock || dock->m_bFloating)
        return;
    m_uMRUDockID = static_cast<UINT>(dock->GetDlgCtrlID());
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    // Stored relative to the dock bar, so it still fits after the frame window has moved;
    // ToggleDocking turns it back into screen coordinates.
    dock->ScreenToClient(&rect);
    m_rectMRUDockPos = rect;
}

void CDockContext::ToggleDocking()
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!site)
        return;
    if (m_pBar->IsFloating())
    {
        if (CFrameWnd* mini = m_pBar->GetDockingFrame())
        {
            CRect frameRect;
            mini->GetWindowRect(&frameRect);
            m_ptMRUFloatPos = frameRect.TopLeft();
        }
        CDockBar* dock = site->GetDockBar(m_uMRUDockID);
        // The remembered edge is used only if the bar's docking style still allows it.
        if (dock && (m_pBar->m_dwDockStyle & dock->m_dwStyle & CBRS_ALIGN_ANY))
        {
            CRect rect(m_rectMRUDockPos);
            dock->ClientToScreen(&rect);
            site->DockControlBar(m_pBar, dock, &rect);
        }
        else
        {
            site->DockControlBar(m_pBar, 0u);
        }
        site->RecalcLayout();
        return;
    }
    rememberDockedPlace();
    CPoint point = m_ptMRUFloatPos;
    // CW_USEDEFAULT means no floating position is stored yet, so the bar floats where it was
    // docked.
    if (point.x == CW_USEDEFAULT)
    {
        CRect rect;
        m_pBar->GetWindowRect(&rect);
        point = rect.TopLeft();
    }
    site->FloatControlBar(m_pBar, point, m_dwMRUFloatStyle);
}

CDockBar* CDockContext::dockBarAt(CPoint pt) const
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    if (!site)
        return nullptr;
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    {
        CDockBar* dock = site->GetDockBar(id);
        if (!dock || !(m_pBar->m_dwDockStyle & dock->m_dwStyle & CBRS_ALIGN_ANY))
            continue;
        // Each zone reaches inward from its edge by dropZone, so even an empty dock bar of no
        // thickness can be hit. Where zones overlap, the earlier ID in the list wins.
        CRect zone;
        dock->GetWindowRect(&zone);
        DWORD align = dock->m_dwStyle & CBRS_ALIGN_ANY;
        if (align & CBRS_ALIGN_TOP)
            zone.bottom += dropZone;
        else if (align & CBRS_ALIGN_BOTTOM)
            zone.top -= dropZone;
        else if (align & CBRS_ALIGN_LEFT)
            zone.right += dropZone;
        else
            zone.left -= dropZone;
        if (::PtInRect(&zone, pt))
            return dock;
    }
    return nullptr;
}

void CDockContext::drawFeedback(const CRect& rect)
{
    HDC screen = ::GetDC(nullptr);
    if (!m_rectFeedback.IsRectEmpty())
        ::DrawFocusRect(screen, &m_rectFeedback);  // XOR: takes the last one away
    m_rectFeedback = rect;
    if (!m_rectFeedback.IsRectEmpty())
        ::DrawFocusRect(screen, &m_rectFeedback);
    ::ReleaseDC(nullptr, screen);
}

void CDockContext::StartDrag(CPoint pt)
{
    CFrameWnd* site = m_pBar->m_pDockSite;
    // The loop below dispatches other messages, which could lead back here during a drag.
    if (!site || m_bDragging)
        return;
    rememberDockedPlace();
    CPoint start = pt;
    m_pBar->ClientToScreen(&start);
    CRect barRect;
    CWnd* moved = m_pBar->IsFloating() ? static_cast<CWnd*>(m_pBar->GetDockingFrame()) : m_pBar;
    moved->GetWindowRect(&barRect);
    // Keeps the outline under the pointer as it was gripped. Gripped at (130, 110) on a window at
    // (100, 100), the offset is (30, 10), so a pointer at (330, 210) puts the corner at (300,
    // 200).
    CSize offset = start - barRect.TopLeft();
    CPoint last = start;
    bool cancelled = false;
    bool done = false;
    m_bDragging = TRUE;
    m_pBar->SetCapture();
    while (!done && ::GetCapture() == m_pBar->m_hWnd)
    {
        MSG msg;
        // WM_QUIT is posted again, so that the outer message loop ends too.
        if (!::GetMessageA(&msg, nullptr, 0, 0))
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            cancelled = true;
            break;
        }
        switch (msg.message)
        {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        {
            // Captured coordinates can be negative, left of or above the window; without the
            // signed cast, -5 would read as 65531.
            CPoint point(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &point);
            last = point;
            drawFeedback(CRect(point - offset, barRect.Size()));
            done = msg.message == WM_LBUTTONUP;
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                cancelled = done = true;
            break;
        case WM_RBUTTONDOWN: cancelled = done = true; break;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
            break;
        }
    }
    // An empty rectangle erases the last outline without drawing another.
    drawFeedback(CRect());
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
    m_bDragging = FALSE;
    if (cancelled || last == start)
        return;  // a click, not a drag
    CRect dropRect(last - offset, barRect.Size());
    // Holding Ctrl at the drop keeps the bar floating even over a dock zone.
    CDockBar* dock = ::GetKeyState(VK_CONTROL) < 0 ? nullptr : dockBarAt(last);
    if (dock)
    {
        site->DockControlBar(m_pBar, dock, &dropRect);
        site->RecalcLayout();
    }
    else
    {
        site->FloatControlBar(m_pBar, dropRect.TopLeft(), m_dwMRUFloatStyle);
    }
}
