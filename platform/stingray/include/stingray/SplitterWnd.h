#pragma once

#include <stingray/SecApi.h>

// The default id of a splitter window.
#define SEC_IDW_SPLITTER 0xEDEF

// Up to two rows and two columns of panes parted by splitter bars the user drags. Positions are
// the bars' top and left edges (client); -1 until set, then the middle. While a bar is dragged a
// tracker is drawn inverted; when the mouse is let go the bars move and OnSplitterMoved reports.
class SEC_API SECSplitterBase : public CWnd
{
    DECLARE_DYNAMIC(SECSplitterBase)
public:
    SECSplitterBase();
    ~SECSplitterBase() override;

    virtual BOOL Create(CWnd* pParentWnd, const RECT& rect, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                        UINT nID = SEC_IDW_SPLITTER, CCreateContext* pContext = nullptr);
    // The pane becomes a child of the splitter at row, column (0 or 1); FALSE when the place is
    // taken or out of range.
    virtual BOOL AddPane(WORD nRow, WORD nCol, CWnd* pPane);
    // Takes the pane out (it is neither hidden nor destroyed); FALSE when there is none.
    virtual BOOL RemovePane(WORD nRow, WORD nCol);
    CWnd* GetPane(WORD nRow, WORD nCol) const;
    void SetSplitterPositions(int x, int y);
    CPoint GetSplitterPositions() const;
    virtual int GetSplitterWidth() const { return kSplitterWidth; }
    // The smallest extent of a pane: a dragged bar stops there.
    int GetMinPaneSize() const { return kMinPane; }
    // Where the bars would be for the positions: the row bar across, the column bar down.
    virtual void RecalcSplitterRects(CRect& rectRow, CRect& rectCol, int x, int y);
    // Lays the panes out around the bars at the current positions.
    virtual void RecalcLayout();

    virtual void OnSplitterMoved(int x, int y);

protected:
    // Called while a bar is dragged with the mouse (client) and the trackers drawn last.
    virtual void OnTrackMouseMove(CDC* pDC, int x, int y, CRect& rectRow, CRect& rectCol, BOOL bRowTracking,
                                  BOOL bColTracking);
    virtual CDC* GetTrackerDC();
    virtual void ReleaseTrackerDC(CDC* pDC);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    enum { kSplitterWidth = 6, kMinPane = 10 };

    // The positions clamped to the panes' limits.
    int clampX(int x) const;
    int clampY(int y) const;
    bool hasColumns() const;
    bool hasRows() const;
    void drawTrackers(CDC* pDC, const CRect& rectRow, const CRect& rectCol);
    void endTracking(bool apply);

    CWnd* m_panes[2][2];
    int m_x;
    int m_y;
    BOOL m_bRowTracking;
    BOOL m_bColTracking;
    int m_trackX;  // the positions the trackers are drawn at
    int m_trackY;
    CRect m_rectRowTracker;
    CRect m_rectColTracker;
};

class SEC_API SECSplitterWnd : public SECSplitterBase
{
    DECLARE_DYNAMIC(SECSplitterWnd)
};
