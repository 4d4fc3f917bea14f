/*
 * Decides where a bar lands when it is docked, working on m_arrBars, in which null entries
 * separate the rows. Insert looks for the row under the point, then places the bar before or after
 * a docked bar there, or opens a new row at the end. It returns the bar's position in the array.
 */
#include "Zfw/Stingray/CustomDockBar.h"

namespace Zfw {
namespace Stingray {

IMPLEMENT_DYNCREATE(CustomDockBar, SECDockBar)

CRect CustomDockBar::barRect(CControlBar* bar) const
{
    // Insert compares these rectangles with its rect and point, so both of those must be in the
    // dock bar's client coordinates.
    CRect rect;
    bar->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

int CustomDockBar::nextVisibleBar(int after, CControlBar* bar) const
{
    for (int i = after + 1; i < m_arrBars.GetSize(); ++i) {
        CControlBar* next = m_arrBars[i];
        // The bar being inserted is passed over, since it may still be listed at its old place.
        if (next && next != bar && next->m_hWnd && ::IsWindowVisible(next->m_hWnd))
            return i;
    }
    return -1;
}

int CustomDockBar::insertAt(int position, CControlBar* bar)
{
    InvalidateToRow(position);
    return InsertRowBar(position, bar);
}

int CustomDockBar::Insert(CControlBar* bar, CRect rect, CPoint point)
{
    const bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    InvalidateBar(bar);
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        CControlBar* docked = m_arrBars[i];
        if (!docked || !docked->m_hWnd || !::IsWindowVisible(docked->m_hWnd))
            continue;
        const CRect r = barRect(docked);
        const int next = nextVisibleBar(i, bar);
        const CRect n = next >= 0 ? barRect(m_arrBars[next]) : CRect();
        if (horizontal) {
            if (point.y < r.top || point.y > r.bottom)
                continue;
            // Bars at 0 to 100 and 100 to 200 have middles 50 and 150. A left edge of 120 is past
            // the first middle, the row goes on, and 120 < 150 then inserts before the second bar.
            if (rect.left < (r.left + r.right) / 2 || !docked->IsVisible())
                return insertAt(i, bar);
            if (next >= 0 && n.top <= point.y && point.y <= n.bottom)
                continue;  // the row goes on: the next bar decides
            return insertAt(i + 1, bar);
        }
        // In a vertical dock bar the rows are columns, so the same tests run with x and y
        // exchanged.
        if (point.x < r.left || point.x > r.right)
            continue;
        if (rect.top < (r.top + r.bottom) / 2)
            return insertAt(i, bar);
        if (next >= 0 && n.left <= point.x && point.x <= n.right)
            continue;
        return insertAt(i + 1, bar);
    }
    // Beyond every row: a new last row.
    int last = -1;
    for (int i = 0; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i])
            last = i;
    InvalidateToRow(last + 2);
    // Beyond last there are just nulls, so resizing drops no bar. In an empty dock bar last is -1:
    // the size becomes 4, the bar stands at index 1 between nulls, and 1 is returned.
    m_arrBars.SetSize(last + 5);
    m_arrBars[last + 1] = nullptr;
    m_arrBars[last + 2] = bar;
    m_arrBars[last + 3] = nullptr;
    m_arrBars[last + 4] = nullptr;
    // This branch writes the array itself instead of using insertAt, so it also marks the layout
    // as dirty.
    m_bLayoutDirty = TRUE;
    return last + 2;
}

} // namespace Stingray
} // namespace Zfw
