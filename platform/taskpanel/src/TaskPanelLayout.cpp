// The panel's layout, hit test and scrolling; the layout needs no window.
#include <taskpanel/TaskPanel.h>

#include "TaskPanelMetrics.h"

#include <algorithm>

namespace {

using namespace xtp_metrics;

// Counts line breaks plus one: an empty caption still takes one line, and "a\nb" takes two.
int lineCount(const CString& text)
{
    int lines = 1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == '\n')
            ++lines;
    return lines;
}

} // namespace

// Walks down the groups with a running y and stores rectangles in content coordinates, so
// scrolling needs no new layout. It touches no window, which lets the model work without one.
void CXTPTaskPanel::layout(int width)
{
    int y = margin;
    const int left = margin;
    // Keeps the captions at least one pixel wide however narrow the window is.
    const int right = std::max(left + 1, width - margin);
    for (int g = 0; g < m_pGroups->GetCount(); ++g)
    {
        auto* group = dynamic_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(g));
        if (!group)
            continue;
        group->m_rcItem = CRect(left, y, right, y + captionHeight);
        y += captionHeight;
        CXTPTaskPanelItems* items = group->GetItems();
        const bool shown = group->IsExpanded() && items->GetCount() > 0;
        if (shown)
            y += itemsPadding;
        for (int i = 0; i < items->GetCount(); ++i)
        {
            CXTPTaskPanelItem* item = items->GetAt(i);
            if (!shown)
            {
                // Emptied so that a rectangle from before the collapse is not taken for a visible
                // row.
                item->m_rcItem.SetRectEmpty();
                continue;
            }
            const int height = lineCount(item->GetCaption()) * lineHeight + rowPadding;
            item->m_rcItem = CRect(left + itemsPadding, y, right - itemsPadding, y + height);
            y += height;
        }
        if (shown)
            y += itemsPadding;
        y += groupGap;
    }
    // The loop adds a gap after the last group as well; it is replaced here by the bottom margin.
    // Without groups the height is 0.
    m_nContentHeight = m_pGroups->GetCount() > 0 ? y - groupGap + margin : 0;
    m_bLayoutDirty = FALSE;
}

void CXTPTaskPanel::Reposition(BOOL)
{
    if (m_bLockRedraw)
    {
        m_bLayoutDirty = TRUE;
        return;
    }
    if (!::IsWindow(m_hWnd))
    {
        layout(defaultWidth);
        return;
    }
    // The bar takes part of the width: lay out, then again once the bar came or went.
    CRect client;
    GetClientRect(&client);
    layout(client.Width());
    const BOOL hadBar = (GetStyle() & WS_VSCROLL) != 0;
    updateScrollBar();
    const BOOL hasBar = (GetStyle() & WS_VSCROLL) != 0;
    // A bar that appears narrows the client area, so the rows are laid out again for the new
    // width. This is done once rather than in a loop, so it cannot alternate between the two
    // states.
    if (hadBar != hasBar)
    {
        GetClientRect(&client);
        layout(client.Width());
        updateScrollBar();
    }
}

void CXTPTaskPanel::updateScrollBar()
{
    CRect client;
    GetClientRect(&client);
    const int page = client.Height();
    const int maxOffset = std::max(0, m_nContentHeight - page);
    // Content that shrank or a window that grew may leave the old offset past the end, so it is
    // pulled back.
    m_nScrollOffset = std::clamp(m_nScrollOffset, 0, maxOffset);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (maxOffset > 0)
    {
        // The range is inclusive, and Windows limits the position to nMax - nPage + 1. With
        // content 500 and page 300 that is 499 - 300 + 1 = 200, the same as maxOffset.
        info.nMax = m_nContentHeight - 1;
        info.nPage = static_cast<UINT>(page);
        info.nPos = m_nScrollOffset;
    }
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    ::ShowScrollBar(m_hWnd, SB_VERT, maxOffset > 0);
}

void CXTPTaskPanel::scrollTo(int offset)
{
    CRect client;
    GetClientRect(&client);
    // Clamping here lets callers pass offsets outside the range.
    offset = std::clamp(offset, 0, std::max(0, m_nContentHeight - client.Height()));
    if (offset == m_nScrollOffset)
        return;
    m_nScrollOffset = offset;
    ::SetScrollPos(m_hWnd, SB_VERT, offset, TRUE);
    if (!m_bLockRedraw)
        Invalidate(FALSE);
}

CRect CXTPTaskPanel::GetClientItemRect(const CXTPTaskPanelItem* pItem) const
{
    if (!pItem || pItem->m_rcItem.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    CRect rect = pItem->m_rcItem;
    // Turns content into client coordinates: a row at y 250 with the panel scrolled by 100 appears
    // at 150.
    rect.OffsetRect(0, -m_nScrollOffset);
    return rect;
}

CXTPTaskPanelItem* CXTPTaskPanel::HitTest(CPoint point) const
{
    // The reverse of GetClientItemRect: the point is moved into content coordinates, where the
    // stored rectangles are.
    point.y += m_nScrollOffset;
    for (int g = 0; g < m_pGroups->GetCount(); ++g)
    {
        auto* group = dynamic_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(g));
        if (!group)
            continue;
        if (group->m_rcItem.PtInRect(point))
            return group;
        CXTPTaskPanelItems* items = group->GetItems();
        // PtInRect leaves out the right and bottom edges, so the border between two adjoining rows
        // belongs to the lower one.
        for (int i = 0; group->IsExpanded() && i < items->GetCount(); ++i)
            if (items->GetAt(i)->m_rcItem.PtInRect(point))
                return items->GetAt(i);
    }
    return nullptr;
}

void CXTPTaskPanel::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    // The thumb position in the message has just 16 bits; nTrackPos gives the full value for tall
    // content.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    int offset = m_nScrollOffset;
    switch (nSBCode)
    {
    case SB_LINEUP: offset -= lineHeight; break;
    case SB_LINEDOWN: offset += lineHeight; break;
    case SB_PAGEUP: offset -= client.Height(); break;
    case SB_PAGEDOWN: offset += client.Height(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: offset = info.nTrackPos; break;
    case SB_TOP: offset = 0; break;
    // Deliberately past the end; scrollTo cuts it back to the last valid offset.
    case SB_BOTTOM: offset = m_nContentHeight; break;
    default: return;
    }
    scrollTo(offset);
}

BOOL CXTPTaskPanel::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Turning the wheel away from the user gives a positive delta and scrolls up: 120 is one notch
    // and takes off wheelLines rows of text, -240 adds twice that.
    scrollTo(m_nScrollOffset - zDelta / WHEEL_DELTA * wheelLines * lineHeight);
    return TRUE;
}
