#pragma once

#include <stingray/SecApi.h>

#include <vector>

// A pane of the kit's status bar: its command id, style (SBPS_*), width, flags and text.
struct SEC_API SECStatusPane
{
    UINT nID;
    UINT nStyle;
    int cxText;
    UINT nFlags;  // SBPF_*
    CString strText;
};

#define SBPF_UPDATE 0x0001  // the text changed and is not shown yet

// The kit's status bar: pane records kept by the bar, texts set without a repaint and shown by
// UpdateAllPanes, owner-drawn panes (SBPS_OWNERDRAW) drawn by DrawItem, and the panes' update
// handlers reached through CCmdUI (m_pOther the bar, m_nIndex the pane). A derived bar may build
// its panes and lay them out itself: SetIndicators and UpdateAllPanes are virtual, and the kit
// calls UpdateAllPanes after the update handlers and when the bar is resized.
class SEC_API SECStatusBar : public CStatusBar
{
    DECLARE_DYNAMIC(SECStatusBar)
public:
    SECStatusBar();

    virtual BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    // nElements blank pane records (id 0, no style, width 0, no text); the previous ones go.
    // cbElement is the record size the caller expects; FALSE when it is not the kit's.
    BOOL AllocElements(int nElements, int cbElement = sizeof(SECStatusPane));
    // bUpdate FALSE: the record changes, the bar shows it at the next UpdateAllPanes.
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    // Gives the control the pane widths (bUpdateRects) and the texts: all of them with
    // bUpdateText, else those set without a repaint.
    virtual void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    // An owner-drawn pane (itemID its index, rcItem inside its borders); the base draws its text.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    SECStatusPane* GetPanePtr(int nIndex);
    const SECStatusPane* GetPanePtr(int nIndex) const;
    int m_nCount;  // panes allocated

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
    void showPane(int nIndex);
    std::vector<SECStatusPane> m_paneRecords;
};
