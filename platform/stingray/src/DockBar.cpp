/*
 * Docks control bars into rows and limits repainting to the area a change touches. The bar array
 * holds every row in one list with a null entry closing each row, so one index fixes both row and
 * column. Insert and DockControlBarEx change that array, then pass the bar's index to
 * InvalidateToRow, which marks the layout dirty even while there is no window to repaint.
 */
#include <stingray/ControlBar.h>
#include <stingray/DockBar.h>
#include <algorithm>

IMPLEMENT_DYNCREATE(SECDockBar, CDockBar)

SECDockBar::SECDockBar() : m_bLayoutDirty(FALSE) {}

void SECDockBar::InvalidateBar(CControlBar* pBar)
{
    m_bLayoutDirty = TRUE;
    if (!pBar || !pBar->m_hWnd || FindBar(pBar) < 0)
        return;
    CRect rect;
    pBar->GetWindowRect(&rect);
    ScreenToClient(&rect);
    InvalidateRect(&rect);
}

void SECDockBar::InvalidateToRow(int nPos)
{
    m_bLayoutDirty = TRUE;
    if (!m_hWnd)
        return;
    // From where that row starts across the dock bar to its far edge.
    CRect client;
    GetClientRect(&client);
    int start = 0;
    for (int i = 0; i < m_arrBars.GetSize() && i <= nPos; ++i)
    {
        // When no visible bar up to nPos shares its row, start stays 0 and the whole client area
        // is repainted.
        CControlBar* bar = m_arrBars[i];
        if (!bar || !bar->IsVisible() || rowOf(i) != rowOf(std::min<int>(nPos, static_cast<int>(m_arrBars.GetUpperBound()))))
            continue;
        CRect rect;
        bar->GetWindowRect(&rect);
        ScreenToClient(&rect);
        start = IsHorz() ? rect.top : rect.left;
        break;
    }
    if (IsHorz())
        client.top = start;
    else
        client.left = start;
    InvalidateRect(&client);
}

int SECDockBar::InsertRowBar(int nPos, CControlBar* pBar)
{
    // Index 0 is kept for the leading null entry, so 0 becomes 1 and a position past the end
    // appends.
    nPos = std::clamp(nPos, 1, static_cast<int>(m_arrBars.GetSize()));
    m_arrBars.InsertAt(nPos, pBar);
    m_bLayoutDirty = TRUE;
    return nPos;
}

int SECDockBar::Insert(CControlBar* pBar, CRect rect, CPoint ptMid)
{
    // The bar's old area is invalidated before the base class moves it, while its window rectangle
    // still shows that place.
    InvalidateBar(pBar);
    int index = CDockBar::Insert(pBar, rect, ptMid);
    InvalidateToRow(index);
    return index;
}

void SECDockBar::DockControlBarEx(CControlBar* pBar, int nCol, int nRow, float fPctWidth, int nHeight)
{
    DockControlBar(pBar);  // parent, styles, a row of its own for now
    RemoveControlBar(pBar);
    pBar->m_pDockBar = this;
    // Row starts: the entries after each row end that hold a bar.
    std::vector<int> rowStarts;
    // Entries null, A, B, null, C, null give row starts 1 and 4. Row 1, column 1 then begins at 4,
    // steps past C and inserts at 5, before the closing null.
    for (int i = 1; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i] && !m_arrBars[i - 1])
            rowStarts.push_back(i);
    int at = 0;
    if (nRow < static_cast<int>(rowStarts.size()) && nRow >= 0)
    {
        at = rowStarts[static_cast<size_t>(nRow)];
        for (int col = 0; col < nCol && at < m_arrBars.GetSize() && m_arrBars[at]; ++col)
            ++at;
        InsertRowBar(at, pBar);
    }
    else
    {
        at = appendRow(pBar);
    }
    if (auto* bar = dynamic_cast<SECControlBar*>(pBar))
    {
        bar->m_fPctWidth = fPctWidth < 0.0f ? 0.0f : fPctWidth;
        if (IsHorz())
            bar->m_szDockHorz.cy = nHeight;
        else
            bar->m_szDockVert.cx = nHeight;
    }
    InvalidateToRow(at);
}
