/*
 * Docks a bar at a given row and column of a frame's dock bar, and has both kit frame classes use
 * SECDockBar for the dock bars MFC creates.
 */
#include <stingray/DockBar.h>
#include <stingray/FrameWnd.h>

void SECDockControlBarEx(CFrameWnd& frame, CControlBar* pBar, UINT nDockBarID, int nCol, int nRow, float fPctWidth,
                         int nHeight)
{
    // With ID 0, or an ID the frame does not have, the loop takes the first of top, bottom, left
    // and right that the bar's docking style allows.
    CDockBar* dock = nDockBarID ? frame.GetDockBar(nDockBarID) : nullptr;
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
        if (CDockBar* candidate = frame.GetDockBar(id); !dock && candidate &&
                                                        (pBar->m_dwDockStyle & candidate->m_dwStyle & CBRS_ALIGN_ANY))
            dock = candidate;
    pBar->m_pDockSite = &frame;
    // Only the kit's dock bar understands row, column and size; another dock bar gets a plain MFC
    // docking.
    if (auto* kitDock = dynamic_cast<SECDockBar*>(dock))
        kitDock->DockControlBarEx(pBar, nCol, nRow, fPctWidth, nHeight);
    else if (dock)
        frame.DockControlBar(pBar, dock);
    frame.RecalcLayout();
}

IMPLEMENT_DYNCREATE(SECFrameWnd, CFrameWnd)

SECFrameWnd::SECFrameWnd() { m_pDockBarClass = RUNTIME_CLASS(SECDockBar); }

IMPLEMENT_DYNCREATE(SECMDIFrameWnd, CMDIFrameWnd)

SECMDIFrameWnd::SECMDIFrameWnd() { m_pDockBarClass = RUNTIME_CLASS(SECDockBar); }
