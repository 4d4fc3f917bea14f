#pragma once

#include <afx/Frame.h>
#include <afx/Collections.h>
#include <vector>

class CDockBar;
class CDockContext;
class CControlBarInfo;

// A bar along a side of its frame, docked in one of the frame's dock bars or floating in a
// small tool frame. Every bar is listed in its frame's m_listControlBars from its creation.
class AFX_API CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // Allows docking on the sides given (CBRS_ALIGN_*); 0 forbids it.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    BOOL IsFloating() const;
    // Visible, or about to be shown by a delayed layout.
    virtual BOOL IsVisible() const;
    virtual BOOL IsDockBar() const { return FALSE; }
    CFrameWnd* GetDockingFrame() const;
    // The frame the bar belongs to (also while it floats).
    CFrameWnd* GetDockSite() const { return m_pDockSite; }

    // The size the bar wants: bStretch asks for the full length, bHorz its horizontal form.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    // The client part inside the borders (and the kit's gripper).
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    virtual void DoPaint(CDC* pDC);
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    // Shows or hides at the next layout (ShowControlBar with bDelay).
    virtual void DelayShow(BOOL bShow);
    // Carries out a delayed show or hide.
    void applyDelayShow();
    // A bar that stretches along its dock row: its share of the row's free length (0: it keeps
    // its own length).
    virtual float rowShare() const { return 0.0f; }

    // The bar's place for the dock state, and back.
    virtual void GetBarInfo(CControlBarInfo* pInfo);
    virtual void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4 };

    DWORD m_dwStyle;      // CBRS_*
    DWORD m_dwDockStyle;  // sides it may dock on
    CFrameWnd* m_pDockSite;
    CDockBar* m_pDockBar;
    CDockContext* m_pDockContext;
    BOOL m_bAutoDelete;
    CSize m_sizeDefault;
    UINT m_nStateFlags;
    int m_cxLeftBorder, m_cxRightBorder, m_cyTopBorder, m_cyBottomBorder;
    int m_nMRUWidth;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Takes the bar's strip from the layout rectangle; moves the bar unless only measuring.
    void layoutInParent(AFX_SIZEPARENTPARAMS& layout, CSize size);
};

// Dragging a bar between dock bars and floating, and the double-click toggle. Remembers the
// last docked place (dock bar, rectangle) and the last floating position.
class AFX_API CDockContext
{
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext();

    // Follows the mouse from point (bar client) until the button goes up: a drop on a side
    // of the frame docks the bar there, elsewhere it floats; Escape cancels.
    virtual void StartDrag(CPoint pt);
    // Floats a docked bar at its place; docks a floating bar back where it was.
    virtual void ToggleDocking();
    // Where a drop at pt (screen) would go: the dock bar, or null (float).
    CDockBar* dockBarAt(CPoint pt) const;

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    UINT m_uMRUDockID;
    CRect m_rectMRUDockPos;  // in the dock bar's client
    DWORD m_dwMRUFloatStyle;
    CPoint m_ptMRUFloatPos;
    BOOL m_bDragging;
    // The screen strip along each side of the frame's client in which a drop docks.
    static const int dropZone = 24;

protected:
    void rememberDockedPlace();
    void drawFeedback(const CRect& rect);
    CRect m_rectFeedback;
};

// One side of a frame holding docked bars, in rows: m_arrBars lists the bars, 0 ends a row.
class AFX_API CDockBar : public CControlBar
{
    DECLARE_DYNCREATE(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL IsDockBar() const override { return TRUE; }
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

    // Docks the bar: at lpRect (screen) when given, else on a new last row.
    virtual void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Takes the bar out; nAddPlaceHolder keeps its slot (unused here); FALSE when not docked here.
    virtual BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
    // Where a bar dropped with rect (client) at ptMid goes; returns its entry index.
    virtual int Insert(CControlBar* pBar, CRect rect, CPoint ptMid);
    int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    // Row of entry nPos (0-based), column of the entry in its row.
    int rowOf(int nPos) const;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void GetBarInfo(CControlBarInfo* pInfo) override;

    BOOL m_bFloating;
    CArray<CControlBar*, CControlBar*> m_arrBars;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    // One row: its bars (visible ones), and the thickness across the dock bar.
    struct Row
    {
        std::vector<CControlBar*> bars;
        int thickness = 0;
    };
    std::vector<Row> visibleRows() const;
    // The bar's length along the row and thickness across it.
    virtual CSize barSize(CControlBar* pBar) const;
    // Lays the rows out in a dock bar of that client size, moving the bars when bMove.
    virtual CSize layoutRows(CSize client, BOOL bMove);
    // The bars' lengths along a row of that length.
    std::vector<int> rowLengths(const Row& row, int length) const;
    // A new last row holding the bar; returns its entry index.
    int appendRow(CControlBar* pBar);
    friend class CMiniDockFrameWnd;
};

// The small tool frame a floating bar lives in: one dock bar that the bar fills.
class AFX_API CMiniDockFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    void RecalcLayout(BOOL bNotify = TRUE) override;
    CDockBar m_wndDockBar;

protected:
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A bar's place, as the dock state keeps it.
class AFX_API CControlBarInfo
{
public:
    CControlBarInfo();
    virtual ~CControlBarInfo();

    UINT m_nBarID;
    BOOL m_bVisible;
    BOOL m_bFloating;
    BOOL m_bHorz;
    BOOL m_bDockBar;
    CPoint m_pointPos;     // window position in the dock bar's client or on the screen (floating)
    UINT m_nMRUWidth;
    BOOL m_bDocking;       // has a docking context: the MRU fields below mean something
    UINT m_uMRUDockID;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle;
    CPoint m_ptMRUFloatPos;
    CArray<UINT, UINT> m_arrBarID;  // dock bars: the ids of their bars, 0 ends a row
    CControlBar* m_pBar;
};

// The docking layout of a frame: one record per bar; positions scale when the screen size
// differs from the one they were taken on.
class AFX_API CDockState : public CObject
{
    DECLARE_DYNAMIC(CDockState)
public:
    CDockState();
    ~CDockState() override;

    void Clear();
    CSize GetScreenSize() const;
    void SetScreenSize(CSize& size);
    void ScalePoint(CPoint& pt) const;
    void ScaleRectPos(CRect& rect) const;

    CArray<CControlBarInfo*, CControlBarInfo*> m_arrBarInfo;

protected:
    BOOL m_bScaling;
    CSize m_sizeLogical;  // screen size the positions were taken on
    CSize m_sizeDevice;   // the current one
};

// The status bar at the bottom of a frame: panes for command ids (SetIndicators).
class AFX_API CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
    void updateParts();

    struct Pane
    {
        UINT id;
        UINT style;
        int width;  // -1: the rest (the first pane)
    };
    std::vector<UINT> m_ids;
    std::vector<Pane> m_panes;
};

#define SBPS_NORMAL  0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT  0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000
