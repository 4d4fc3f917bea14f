/*
 * Divides a window among up to four panes in a two by two grid, with bars between them that the
 * mouse can drag. RecalcLayout places the panes from the stored bar positions, and
 * RecalcSplitterRects yields the bar rectangles that painting, hit testing and the cursor share. A
 * drag runs from OnLButtonDown through OnMouseMove to endTracking, moving inverted trackers only;
 * the panes follow once, when the button is released.
 */
#include <stingray/SplitterWnd.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(SECSplitterBase, CWnd)
IMPLEMENT_DYNAMIC(SECSplitterWnd, SECSplitterBase)

BEGIN_MESSAGE_MAP(SECSplitterBase, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

SECSplitterBase::SECSplitterBase()
    : m_panes{{nullptr, nullptr}, {nullptr, nullptr}}, m_x(-1), m_y(-1), m_bRowTracking(FALSE), m_bColTracking(FALSE),
      m_trackX(0), m_trackY(0)
{
}

SECSplitterBase::~SECSplitterBase() = default;

BOOL SECSplitterBase::Create(CWnd* pParentWnd, const RECT& rect, DWORD dwStyle, UINT nID, CCreateContext*)
{
    return CWnd::Create(nullptr, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// The pane must already have a window, and its slot must be empty: a pane is replaced by calling
// RemovePane first. Before the splitter has a window of its own the pane is only recorded.
BOOL SECSplitterBase::AddPane(WORD nRow, WORD nCol, CWnd* pPane)
{
    if (nRow > 1 || nCol > 1 || !pPane || !pPane->m_hWnd || m_panes[nRow][nCol])
        return FALSE;
    m_panes[nRow][nCol] = pPane;
    if (m_hWnd)
        pPane->SetParent(this);
    RecalcLayout();
    return TRUE;
}

BOOL SECSplitterBase::RemovePane(WORD nRow, WORD nCol)
{
    if (nRow > 1 || nCol > 1 || !m_panes[nRow][nCol])
        return FALSE;
    // Only the slot is cleared. The pane's window is neither destroyed, hidden nor given another
    // parent here.
    m_panes[nRow][nCol] = nullptr;
    RecalcLayout();
    return TRUE;
}

CWnd* SECSplitterBase::GetPane(WORD nRow, WORD nCol) const
{
    return nRow > 1 || nCol > 1 ? nullptr : m_panes[nRow][nCol];
}

bool SECSplitterBase::hasColumns() const
{
    // One pane in the second column is enough for a bar, whichever row it is in.
    return m_panes[0][1] || m_panes[1][1];
}

bool SECSplitterBase::hasRows() const
{
    return m_panes[1][0] || m_panes[1][1];
}

// Only stores the values; the panes stay where they are until RecalcLayout runs. A negative value
// means unset.
void SECSplitterBase::SetSplitterPositions(int x, int y)
{
    m_x = x;
    m_y = y;
}

// Unset positions stand in the middle.
CPoint SECSplitterBase::GetSplitterPositions() const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    // In a client 300 wide with a bar of 6, an unset x gives (300 - 6) / 2 = 147. A stored
    // position is returned as it is, without being clamped.
    int x = m_x >= 0 ? m_x : (client.Width() - GetSplitterWidth()) / 2;
    int y = m_y >= 0 ? m_y : (client.Height() - GetSplitterWidth()) / 2;
    return CPoint(x, y);
}

int SECSplitterBase::clampX(int x) const
{
    CRect client;
    GetClientRect(&client);
    // With a client width of 300 and a bar of 6, x ends up between kMinPane and 294 - kMinPane.
    // The lower limit is applied last, so it wins in a client too narrow for both panes.
    return std::max<int>(kMinPane, std::min<int>(x, client.Width() - GetSplitterWidth() - kMinPane));
}

int SECSplitterBase::clampY(int y) const
{
    CRect client;
    GetClientRect(&client);
    return std::max<int>(kMinPane, std::min<int>(y, client.Height() - GetSplitterWidth() - kMinPane));
}

void SECSplitterBase::RecalcSplitterRects(CRect& rectRow, CRect& rectCol, int x, int y)
{
    CRect client;
    GetClientRect(&client);
    rectRow.SetRect(client.left, y, client.right, y + GetSplitterWidth());
    rectCol.SetRect(x, client.top, x + GetSplitterWidth(), client.bottom);
}

void SECSplitterBase::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CPoint at = GetSplitterPositions();
    int width = GetSplitterWidth();
    // Start and end of each column. With a width of 300, the bar at 147 and 6 wide, the columns
    // are 0 to 147 and 153 to 300; without a second column the first one takes the full width.
    int columnEdges[2][2] = {{client.left, hasColumns() ? at.x : client.right}, {at.x + width, client.right}};
    int rowEdges[2][2] = {{client.top, hasRows() ? at.y : client.bottom}, {at.y + width, client.bottom}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            if (CWnd* pane = m_panes[row][col]; pane && pane->m_hWnd)
                pane->MoveWindow(columnEdges[col][0], rowEdges[row][0], columnEdges[col][1] - columnEdges[col][0],
                                 rowEdges[row][1] - rowEdges[row][0]);
    Invalidate();
}

// A hook for derived classes, called after a finished drag has been stored and laid out.
void SECSplitterBase::OnSplitterMoved(int, int) {}

CDC* SECSplitterBase::GetTrackerDC()
{
    return GetDC();
}

void SECSplitterBase::ReleaseTrackerDC(CDC* pDC)
{
    ReleaseDC(pDC);
}

// Inverting the same rectangle twice restores the pixels, so one call shows the trackers and the
// next removes them. Calls must come in pairs with unchanged rectangles and tracking flags, or
// traces stay on the screen.
void SECSplitterBase::drawTrackers(CDC* pDC, const CRect& rectRow, const CRect& rectCol)
{
    if (!pDC)
        return;
    if (m_bRowTracking)
        ::InvertRect(pDC->m_hDC, &rectRow);
    if (m_bColTracking)
        ::InvertRect(pDC->m_hDC, &rectCol);
}

// The trackers move to the mouse, the bar's middle under it, within the panes' limits.
void SECSplitterBase::OnTrackMouseMove(CDC* pDC, int x, int y, CRect& rectRow, CRect& rectCol, BOOL bRowTracking,
                                       BOOL bColTracking)
{
    drawTrackers(pDC, rectRow, rectCol);  // off again
    int half = GetSplitterWidth() / 2;
    if (bColTracking)
        m_trackX = clampX(x - half);
    if (bRowTracking)
        m_trackY = clampY(y - half);
    // An axis that is not tracked keeps the value it had when the drag began.
    RecalcSplitterRects(rectRow, rectCol, m_trackX, m_trackY);
    drawTrackers(pDC, rectRow, rectCol);
}

void SECSplitterBase::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Stored positions are kept in pixels when the window changes size, while unset ones move
    // along with the middle.
    RecalcLayout();
}

void SECSplitterBase::OnPaint()
{
    CPaintDC dc(this);
    CRect row, col;
    CPoint at = GetSplitterPositions();
    RecalcSplitterRects(row, col, at.x, at.y);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    if (hasRows()) {
        dc.FillSolidRect(&row, face);
        dc.Draw3dRect(&row, ::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_3DSHADOW));
    }
    if (hasColumns()) {
        dc.FillSolidRect(&col, face);
        dc.Draw3dRect(&col, ::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_3DSHADOW));
    }
}

void SECSplitterBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    CRect row, col;
    CPoint at = GetSplitterPositions();
    RecalcSplitterRects(row, col, at.x, at.y);
    // A press where the two bars cross starts both drags at once.
    m_bRowTracking = hasRows() && row.PtInRect(point);
    m_bColTracking = hasColumns() && col.PtInRect(point);
    if (!m_bRowTracking && !m_bColTracking) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // Capture brings the moves and the release here even when the mouse is over a pane or outside
    // the window.
    SetCapture();
    // Starting from the current position means a click without a move leaves the bars in place.
    m_trackX = at.x;
    m_trackY = at.y;
    m_rectRowTracker = row;
    m_rectColTracker = col;
    CDC* dc = GetTrackerDC();
    drawTrackers(dc, m_rectRowTracker, m_rectColTracker);
    ReleaseTrackerDC(dc);
}

void SECSplitterBase::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bRowTracking && !m_bColTracking) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CDC* dc = GetTrackerDC();
    OnTrackMouseMove(dc, point.x, point.y, m_rectRowTracker, m_rectColTracker, m_bRowTracking, m_bColTracking);
    ReleaseTrackerDC(dc);
}

void SECSplitterBase::endTracking(bool apply)
{
    if (!m_bRowTracking && !m_bColTracking)
        return;
    CDC* dc = GetTrackerDC();
    // The trackers are removed while the flags are still set, since drawTrackers looks at them;
    // the copies below keep what was dragged.
    drawTrackers(dc, m_rectRowTracker, m_rectColTracker);
    ReleaseTrackerDC(dc);
    bool rows = m_bRowTracking, cols = m_bColTracking;
    m_bRowTracking = m_bColTracking = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    if (!apply)
        return;
    CPoint at = GetSplitterPositions();
    // Both coordinates are stored, so a drag of one bar also turns an unset position of the other
    // into a fixed number.
    SetSplitterPositions(cols ? m_trackX : at.x, rows ? m_trackY : at.y);
    RecalcLayout();
    OnSplitterMoved(m_x, m_y);
}

void SECSplitterBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bRowTracking && !m_bColTracking) {
        CWnd::OnLButtonUp(nFlags, point);
        return;
    }
    endTracking(true);
}

void SECSplitterBase::OnCancelMode()
{
    // An interrupted drag is dropped and the bars keep their old positions.
    endTracking(false);
    CWnd::OnCancelMode();
}

BOOL SECSplitterBase::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd != this || nHitTest != HTCLIENT)
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    // WM_SETCURSOR carries no mouse position, so it is asked for and converted to client
    // coordinates.
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    CRect row, col;
    CPoint at = GetSplitterPositions();
    RecalcSplitterRects(row, col, at.x, at.y);
    bool onRow = hasRows() && row.PtInRect(point), onCol = hasColumns() && col.PtInRect(point);
    if (!onRow && !onCol)
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    ::SetCursor(::LoadCursor(nullptr, onRow && onCol ? IDC_SIZEALL : onRow ? IDC_SIZENS : IDC_SIZEWE));
    return TRUE;
}
