#pragma once

#include <secedit/Controller.h>

#include <memory>

// A view of an edit model that paints its coloured lines itself (only the lines an update
// needs), with the caret, the selection, bookmarks, scrolling, the keyboard (with the kit's key
// table), the mouse and wheel and a context menu. Commands go to the controller first. A
// subclass supplies the controller (CreateController; the view deletes it) and the model
// (SetEditModel; without one the view shows a model of its own), and may replace the print header.
class SECEDIT_API SECEditView : public CView, protected SECEditObserver
{
    DECLARE_DYNCREATE(SECEditView)
public:
    SECEditView();
    ~SECEditView() override;

    SECEditController* GetSECEditController() const { return m_pController; }
    virtual SECEdit* GetEditModel() const { return m_pEdit; }
    // The model shown (not owned; null: the view's own).
    void SetEditModel(SECEdit* pEdit);

    // Layout: the line height and the width of a character (the font is fixed-pitch).
    int GetLineHeight() const { return m_nLineHeight; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetFirstVisibleLine() const { return m_nTopLine; }
    int GetVisibleLineCount() const;
    void ScrollToLine(int nTopLine);
    // The client point of a position, and the position nearest a point.
    CPoint PointFromLineCol(SECEditLineCol position) const;
    SECEditLineCol LineColFromPoint(CPoint point) const;
    // Repaints lines first..last (-1: to the end of the view).
    void InvalidateLines(int nFirst, int nLast);
    // Lines painted since the window was made (paints touch only the lines they must).
    int GetPaintedLineCount() const { return m_nPaintedLines; }
    void UpdateCaret();

    void OnDraw(CDC* pDC) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Printing: pages of lines under a header.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    // The header of a page, two lines high at the top of the page: "Untitled" by default.
    virtual void OnPrintHeader(CDC* pDC, CPrintInfo* pInfo, const CRect& rcHeader);

    // The kit's key table: key, Ctrl, Shift, command.
    struct KeyBinding
    {
        UINT key;
        bool control, shift;
        UINT command;
    };
    static const KeyBinding keyTable[];
    static const size_t keyTableSize;

protected:
    virtual SECEditController* CreateController();

    void OnEditChanged(int firstLine, int lastLine, int lineDelta) override;
    void paintLine(CDC* pDC, int nLine, int y, const CRect& client);
    // The scroll bars follow the model and the view once a burst of changes is over (a posted
    // message): under Wine every change of a scroll bar redraws it at once.
    void updateScrollBars();
    void applyScrollBars();
    static UINT ScrollBarsMessage();
    int xOfCol(int nLine, int nCol) const;
    int colOfX(int nLine, int x) const;

    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnFindReplace(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScrollBarsDue(WPARAM wParam, LPARAM lParam);
    // The window's text is the model's text (GetEditText), also for other processes.
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    SECEditController* m_pController;
    std::unique_ptr<SECEdit> m_pOwnEdit;
    SECEdit* m_pEdit;
    CFont m_font;
    int m_nLineHeight, m_nCharWidth;
    int m_nTopLine, m_nLeftX;
    int m_nPaintedLines;
    bool m_bHasCaret, m_bSelecting;
    bool m_bScrollBarsDue;
    SCROLLINFO m_shownBars[2];
    int m_nPrintLinesPerPage;
    CFont m_printFont;
    int m_nPrintLineHeight;
};

// The edit control on a form: a view window put in place of a dialog item of its parent, with
// the item's id and rectangle; it gives its model and controller like any edit view.
class SECEDIT_API SECEditCtrl : public SECEditView
{
    DECLARE_DYNAMIC(SECEditCtrl)
public:
    SECEditCtrl();
    ~SECEditCtrl() override;

    // Replaces the item nID of pParent (hidden; its place, id and tab order taken). dwExStyle
    // is the window's extended style (512: WS_EX_CLIENTEDGE).
    BOOL AttachControl(CWnd* pParent, UINT nID, DWORD dwExStyle);

    // A member of its parent: it is not deleted with its window.
    void PostNcDestroy() override {}
};
