/*
 * Lays out the control bars of a window and gives the remaining space to one other child. Each bar
 * in the id range receives WM_SIZEPARENT with the same layout structure, so every bar works on
 * what the ones before it left. The moves are gathered and carried out together at the end, while
 * a query makes the same pass without moving anything.
 */
#include <afxwin.h>

#include "ChildPlacement.h"

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    layout.hDWP = nFlag == reposQuery ? nullptr : ::BeginDeferWindowPos(8);
    HWND leftOver = nullptr;
    // The children are visited in z-order, so that order decides which bar takes its space first.
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // Only remembered here, because its rectangle is known once the bars have had their turn.
        if (id == nIDLeftOver)
            leftOver = child;
        else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(child))
            ::SendMessageA(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (nFlag == reposQuery)
    {
        if (bStretch)
            ::CopyRect(lpRectParam, &layout.rect);
        else
            ::SetRect(lpRectParam, 0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
        return;
    }
    if (nFlag == reposExtra && lpRectParam)
    {
        // The parameter holds border widths: 2 on each side turns 0, 30, 400, 300 into 2, 32, 398,
        // 298.
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (leftOver && layout.hDWP)
    {
        layout.hDWP = afxlayout::deferPlace(layout.hDWP, leftOver, layout.rect);
    }
    // Tested again, because the handle may have been replaced since the batch began.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}
