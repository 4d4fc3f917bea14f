#pragma once

#include <stingray/SecApi.h>

// The kit's dock bar: the MFC dock bar's rows (m_arrBars, 0 ends a row) with invalidation
// by bar and by row and a flag that asks for a new layout.
class SEC_API SECDockBar : public CDockBar
{
    DECLARE_DYNCREATE(SECDockBar)
public:
    SECDockBar();

    // Repaints where the bar is and asks for a new layout.
    void InvalidateBar(CControlBar* pBar);
    // Repaints from the row of entry nPos to the last row and asks for a new layout.
    void InvalidateToRow(int nPos);
    // Puts the bar at entry nPos (inside the row there); returns nPos.
    int InsertRowBar(int nPos, CControlBar* pBar);
    int Insert(CControlBar* pBar, CRect rect, CPoint ptMid) override;
    // Docks the bar in row nRow (rows added as needed) at position nCol of it, with its share
    // of the row and its thickness across it.
    void DockControlBarEx(CControlBar* pBar, int nCol, int nRow, float fPctWidth, int nHeight);

    BOOL m_bLayoutDirty;  // a new layout is due
};
