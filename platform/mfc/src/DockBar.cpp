/*
 * Keeps control bars in rows along a frame edge, or stacked in a floating tool window. The order
 * lives in m_arrBars, where a null entry ends a row: two bars in one row and a third below are
 * null, A, B, null, C, null. Docking and removal edit that list and ask for a layout. The layout
 * then reads it through visibleRows and rowLengths, and layoutRows measures or places the windows.
 * Docked bars are laid out from WM_SIZEPARENT, floating ones from WM_SIZE and from
 * CMiniDockFrameWnd::RecalcLayout, which fits the tool frame around them.
 */
#include <afxwin.h>
#include <algorithm>

#include "ChildPlacement.h"

IMPLEMENT_DYNCREATE(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    m_arrBars.Add(nullptr);  // entry 0 is always a row end
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(windowClass, nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Entries ---------------------------------------------------------------------------------------

int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const
{
    // nPosExclude leaves one index out of the search, so that a bar listed twice can be found at
    // its other entry.
    for (int i = 0; i < m_arrBars.GetSize(); ++i)
        if (i != nPosExclude && m_arrBars[i] == pBar)
            return i;
    return -1;
}

int CDockBar::GetDockedCount() const
{
    return static_cast<int>(std::count_if(m_arrBars.GetData(), m_arrBars.GetData() + m_arrBars.GetSize(),
                                          [](CControlBar* bar) { return bar != nullptr; }));
}

int CDockBar::GetDockedVisibleCount() const
{
    return static_cast<int>(std::count_if(m_arrBars.GetData(), m_arrBars.GetData() + m_arrBars.GetSize(),
                                          [](CControlBar* bar) { return bar && bar->IsVisible(); }));
}

// Counts the starts of runs of bars up to nPos. With null, A, B, null, C, null, position 2 gives
// row 0 and position 4 gives row 1. A row end counts with the row before it, and position 0 gives
// -1. Hidden bars count too, so this can differ from an index into visibleRows.
int CDockBar::rowOf(int nPos) const
{
    int row = -1;
    bool inRow = false;
    for (int i = 0; i <= nPos && i < m_arrBars.GetSize(); ++i)
    {
        if (m_arrBars[i] && !inRow)
            ++row;
        inRow = m_arrBars[i] != nullptr;
    }
    return row;
}

int CDockBar::appendRow(CControlBar* pBar)
{
    // The list must end in a null before a new row starts, or the bar would join the last row.
    // From a lone null, adding A gives null, A, null and returns 1.
    if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetUpperBound()])
        m_arrBars.Add(nullptr);
    int index = static_cast<int>(m_arrBars.Add(pBar));
    m_arrBars.Add(nullptr);
    return index;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    CDockBar* old = pBar->m_pDockBar;
    // Without a rectangle there is no new place to go to, so a bar already here keeps its row.
    if (old == this && !lpRect)
        return;
    // Moved over first: the old floating frame may go with its last bar.
    if (::GetParent(pBar->m_hWnd) != m_hWnd)
        pBar->SetParent(this);
    if (old)
        old->RemoveControlBar(pBar);
    // Set only after the removal: when the bar moves within this dock bar, RemoveControlBar has
    // just cleared the pointer.
    pBar->m_pDockBar = this;
    // The bar takes its edge from the dock bar it now sits in. Its old alignment and floating bits
    // go first, so that no two edges are set at once.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                      (m_bFloating ? CBRS_FLOATING : 0);
    if (lpRect)
    {
        // lpRect is in screen coordinates. Its centre chooses the row and its left or top edge the
        // place within the row.
        CRect rect(lpRect);
        ScreenToClient(&rect);
        Insert(pBar, rect, rect.CenterPoint());
        // At the requested place until the next layout: a bar docked after it in the same
        // pass is put in its row against where this one goes, not where it was.
        pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    else
    {
        appendRow(pBar);
    }
    if (CFrameWnd* frame = GetDockingFrame(); frame && !m_bFloating)
        frame->DelayRecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int)
{
    int index = FindBar(pBar, nPosExclude);
    if (index < 0)
        return FALSE;
    // Removing A from null, A, null, B, null leaves two nulls side by side. The test below drops
    // the second, giving null, B, null. Entry 0 stays, as index must be above 0.
    m_arrBars.RemoveAt(index);
    // A row left empty goes with its end.
    if (index > 0 && !m_arrBars[index - 1] && index < m_arrBars.GetSize() && !m_arrBars[index])
        m_arrBars.RemoveAt(index);
    // The bar may already name another dock bar, and that link must survive.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    CWnd* parent = FromHandlePermanent(::GetParent(m_hWnd));
    if (m_bFloating && GetDockedCount() == 0 && parent)
    {
        // The tool frame goes once the current message is done with it.
        parent->ShowWindow(SW_HIDE);
        // Posted and not sent, so the frame is still alive when the callers return.
        // CMiniDockFrameWnd::OnClose then finds no bars and destroys it.
        parent->PostMessage(WM_CLOSE);
    }
    else if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
    {
        frame->DelayRecalcLayout();
    }
    return TRUE;
}

// Finds the place from where the windows stand now, not from a computed layout. Each row is a run
// of entries from first up to end, and lo and hi are its extent across the rows, taken from its
// visible bars. A point before the row opens a new row there, a point inside joins it, and a point
// past the last row appends one. Returns the index of the new entry.
int CDockBar::Insert(CControlBar* pBar, CRect rect, CPoint ptMid)
{
    const bool horz = IsHorz();
    const int across = horz ? ptMid.y : ptMid.x;
    const int start = horz ? rect.left : rect.top;
    int first = 1;
    while (first < m_arrBars.GetSize())
    {
        if (!m_arrBars[first])
        {
            ++first;
            continue;
        }
        int end = first;
        // Starting values that leave lo above hi if the row has no visible bar; such a row is then
        // passed over by both tests below.
        int lo = INT_MAX, hi = INT_MIN;
        while (end < m_arrBars.GetSize() && m_arrBars[end])
        {
            CControlBar* bar = m_arrBars[end];
            if (bar != pBar && bar->IsVisible())
            {
                CRect r;
                bar->GetWindowRect(&r);
                ScreenToClient(&r);
                lo = std::min(lo, static_cast<int>(horz ? r.top : r.left));
                hi = std::max(hi, static_cast<int>(horz ? r.bottom : r.right));
            }
            ++end;
        }
        if (lo <= hi && across < lo)
        {
            // Above (or before) this row: a row of its own.
            m_arrBars.InsertAt(first, static_cast<CControlBar*>(nullptr));
            // Inserted at the same index as the null, so the bar lands in front of its row end:
            // null, A, null becomes null, B, null, A, null.
            m_arrBars.InsertAt(first, pBar);
            return first;
        }
        if (lo <= hi && across <= hi)
        {
            int at = first;
            for (; at < end; ++at)
            {
                CControlBar* bar = m_arrBars[at];
                if (!bar->IsVisible())
                    continue;
                CRect r;
                bar->GetWindowRect(&r);
                ScreenToClient(&r);
                // Stops at the first visible bar that begins further along. With bars at 0 and
                // 200, a start of 120 goes between them. If none does, at equals end and the bar
                // goes just before the row end.
                if ((horz ? r.left : r.top) > start)
                    break;
            }
            m_arrBars.InsertAt(at, pBar);
            return at;
        }
        first = end;
    }
    return appendRow(pBar);
}

// Layout -------------------------------------------------------------------------------------------

CSize CDockBar::barSize(CControlBar* pBar) const
{
    if (m_bFloating)
        return pBar->CalcFixedLayout(FALSE, TRUE);
    if (IsHorz())
        return pBar->CalcFixedLayout(FALSE, TRUE);
    // A vertical bar is measured upright and then swapped, so that cx is the length along the row
    // and cy the thickness on either edge: 24 by 200 becomes 200 by 24.
    CSize size = pBar->CalcFixedLayout(FALSE, FALSE);
    return CSize(size.cy, size.cx);
}

std::vector<CDockBar::Row> CDockBar::visibleRows() const
{
    std::vector<Row> rows;
    Row row;
    // Runs one step past the end, where bar is null, so that a last row without its own row end is
    // stored as well.
    for (int i = 0; i <= m_arrBars.GetSize(); ++i)
    {
        CControlBar* bar = i < m_arrBars.GetSize() ? m_arrBars[i] : nullptr;
        if (bar)
        {
            // Hidden bars are left out and a row of hidden bars yields nothing, but m_arrBars
            // keeps them, so they return to the same place.
            if (bar->IsVisible())
            {
                row.bars.push_back(bar);
                row.thickness = std::max(row.thickness, static_cast<int>(barSize(bar).cy));
            }
            continue;
        }
        if (!row.bars.empty())
            rows.push_back(row);
        row = Row();
    }
    return rows;
}

std::vector<int> CDockBar::rowLengths(const Row& row, int length) const
{
    std::vector<int> lengths;
    int fixed = 0;
    float shares = 0.0f;
    for (CControlBar* bar : row.bars)
    {
        if (bar->rowShare() > 0.0f)
            shares += bar->rowShare();
        else
            fixed += barSize(bar).cx;
    }
    // Fixed bars keep their length even if they overflow the row; stretching ones then get 0, not
    // a negative length.
    int free = std::max(0, length - fixed);
    int given = 0;
    int stretching = static_cast<int>(std::count_if(row.bars.begin(), row.bars.end(),
                                                    [](CControlBar* bar) { return bar->rowShare() > 0.0f; }));
    for (CControlBar* bar : row.bars)
    {
        if (bar->rowShare() <= 0.0f)
        {
            lengths.push_back(barSize(bar).cx);
            continue;
        }
        // The last stretching bar takes what rounding left over.
        int share = --stretching == 0 ? free - given : static_cast<int>(free * (bar->rowShare() / shares));
        lengths.push_back(share);
        given += share;
    }
    return lengths;
}

// Returns the space the visible bars need and moves them only if bMove is set, so measuring and
// placing follow the same arithmetic.
CSize CDockBar::layoutRows(CSize client, BOOL bMove)
{
    // Floating bars ignore rows and shares: each has the full client width and its own height, one
    // below the other.
    if (m_bFloating)
    {
        CSize total;
        for (const Row& row : visibleRows())
            for (CControlBar* bar : row.bars)
            {
                CSize size = barSize(bar);
                if (bMove)
                    afxlayout::place(bar->m_hWnd, CRect(0, total.cy, client.cx, total.cy + size.cy));
                total.cx = std::max(total.cx, size.cx);
                total.cy += size.cy;
            }
        return total;
    }
    const bool horz = IsHorz();
    const int along = horz ? client.cx : client.cy;
    int offset = 0;
    for (const Row& row : visibleRows())
    {
        std::vector<int> lengths = rowLengths(row, along);
        int pos = 0;
        for (size_t i = 0; i < row.bars.size(); ++i)
        {
            CRect r = horz ? CRect(pos, offset, pos + lengths[i], offset + row.thickness)
                           : CRect(offset, pos, offset + row.thickness, pos + lengths[i]);
            if (bMove)
                afxlayout::place(row.bars[i]->m_hWnd, r);
            pos += lengths[i];
        }
        offset += row.thickness;
    }
    return horz ? CSize(along, offset) : CSize(offset, along);
}

CSize CDockBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect client;
    GetClientRect(&client);
    return layoutRows(client.Size(), FALSE);
}

LRESULT CDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto& layout = *reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A null hDWP means the parent is only measuring, so nothing may be shown or moved. Otherwise
    // pending shows and hides are applied first, as visibility decides which rows count.
    if (layout.hDWP)
        for (int i = 0; i < m_arrBars.GetSize(); ++i)
            if (m_arrBars[i])
                m_arrBars[i]->applyDelayShow();
    CRect avail(layout.rect);
    CSize need = layoutRows(avail.Size(), FALSE);
    // Takes the full length of the edge but only the measured thickness, which is 0 without
    // visible bars.
    CSize size = IsHorz() ? CSize(avail.Width(), need.cy) : CSize(need.cx, avail.Height());
    layoutInParent(layout, size);
    if (layout.hDWP)
        layoutRows(size, TRUE);
    return 0;
}

void CDockBar::OnSize(UINT, int cx, int cy)
{
    if (m_bFloating)
        layoutRows(CSize(cx, cy), TRUE);
}

// Floating frames -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
    ON_WM_CLOSE()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    auto* site = dynamic_cast<CFrameWnd*>(pParent);
    LPCSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // The 40 by 40 size is provisional; RecalcLayout replaces it once there is a visible bar to
    // measure.
    if (!CreateEx(WS_EX_TOOLWINDOW, windowClass, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0,
                  40, 40, pParent->GetSafeHwnd(), nullptr))
        return FALSE;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY), AFX_IDW_DOCKBAR_FLOAT))
        return FALSE;
    // The dock bar belongs to the frame the bar docks in, not to this tool frame.
    RemoveControlBar(&m_wndDockBar);
    if (site)
    {
        m_wndDockBar.m_pDockSite = site;
        site->AddControlBar(&m_wndDockBar);
    }
    return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    if (!m_wndDockBar.m_hWnd)
        return;
    CSize need = m_wndDockBar.layoutRows(CSize(), FALSE);
    // Without a visible bar there is nothing to fit, so the frame keeps its size and title.
    if (need.cx <= 0 || need.cy <= 0)
        return;
    CRect frame(0, 0, need.cx, need.cy);
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, need.cx, need.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Called outright, because a dock bar whose size did not change gets no WM_SIZE and OnSize
    // would not run.
    m_wndDockBar.layoutRows(need, TRUE);
    for (int i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = m_wndDockBar.m_arrBars[i])
        {
            CString title;
            bar->GetWindowText(title);
            setWindowTextIfChanged(title);
            break;
        }
}

void CMiniDockFrameWnd::OnClose()
{
    if (m_wndDockBar.GetDockedCount() == 0)
    {
        DestroyWindow();
        return;
    }
    // The close box hides the bars; they stay floating here.
    for (int i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
        if (CControlBar* bar = m_wndDockBar.m_arrBars[i]; bar && bar->m_pDockSite)
            bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
}

namespace {

CControlBar* firstBar(CDockBar& dock)
{
    for (int i = 0; i < dock.m_arrBars.GetSize(); ++i)
        if (dock.m_arrBars[i])
            return dock.m_arrBars[i];
    return nullptr;
}

} // namespace

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint)
{
    CControlBar* bar = firstBar(m_wndDockBar);
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext)
        bar->m_pDockContext->ToggleDocking();
    else
        Default();
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    CControlBar* bar = firstBar(m_wndDockBar);
    if (nHitTest != HTCAPTION || !bar || !bar->m_pDockContext)
    {
        Default();
        return;
    }
    ::SetActiveWindow(m_hWnd);
    // Non-client messages carry screen coordinates, while StartDrag expects them relative to the
    // bar.
    bar->ScreenToClient(&point);
    bar->m_pDockContext->StartDrag(point);
}
