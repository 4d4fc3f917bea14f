#pragma once

#include <afxcmn.h>
#include <stingray/ControlBar.h>
#include <stingray/ToolBarButtons.h>

#include <memory>
#include <vector>

class SECToolBarManager;
class SECBmpMgr;
class SECCustomToolBarInfoEx;

// Extended styles of the kit's toolbars (m_dwExStyle); CBRS_TOOLTIPS and CBRS_FLYBY of the bar
// style give tooltips and the status prompt of the button under the mouse.
#define CBRS_EX_COOLBORDERS 0x0100L  // flat buttons, raised under the mouse
#define CBRS_EX_GRIPPER     0x0200L  // a gripper while docked
#define CBRS_EX_COOL        (CBRS_EX_COOLBORDERS | CBRS_EX_GRIPPER)

// The kit's bar type ids, kept in the bar records so the manager knows which records carry the
// buttons (SECControlBarInfo::m_dwTypeID).
enum SECBarTypeID : DWORD
{
    SEC_TYPEID_CUSTOMTOOLBAR = 14946,
    SEC_TYPEID_MENUBAR = 14947,
};

// A customisable toolbar: a row of buttons (images from the manager's bitmaps, separators,
// window buttons made from the manager's button map) that docks like every kit bar. A click
// on a button sends its command to the frame; in customise mode buttons are dragged instead.
class SEC_API SECCustomToolBar : public SECControlBar
{
    DECLARE_DYNCREATE(SECCustomToolBar)
public:
    SECCustomToolBar();
    ~SECCustomToolBar() override;

    virtual BOOL CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                          UINT nID = AFX_IDW_TOOLBAR, LPCSTR lpszTitle = nullptr);

    void SetManager(SECToolBarManager* pManager) { m_pManager = pManager; }
    SECToolBarManager* GetManager() const { return m_pManager; }
    void SetBmpMgr(SECBmpMgr* pBmpMgr) { m_pBmpMgr = pBmpMgr; }

    // The buttons: one per id (0: a separator); FALSE when a button could not be made.
    virtual BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // Inserts a button for nID at nPos (clamped to the end): with bStandard a plain button (id 0:
    // a separator), else the one the button map names for the id. bNoUpdate: no layout.
    virtual BOOL AddButton(int nPos, UINT nID, BOOL bStandard = TRUE, BOOL bNoUpdate = FALSE);
    virtual BOOL RemoveButton(int nPos, BOOL bNoUpdate = FALSE);
    // Removes and deletes every button.
    virtual void RemoveBtns();
    int GetBtnCount() const { return static_cast<int>(m_btns.size()); }
    SECStdBtn* GetBtn(int nIndex) const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nID) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // The button under point (client), or -1.
    int HitTestBtn(CPoint point) const;

    // Every button of the command gets InformBtn; TRUE when one handled it.
    virtual BOOL InformBtn(UINT nID, UINT nCode, void* pData);
    // A button's own data, as its bar record keeps it.
    virtual void GetBtnInfo(int nIndex, std::vector<BYTE>& data) const;

    // The buttons' extended record, and the buttons rebuilt from one.
    virtual void GetBarInfoEx(SECControlBarInfo* pInfo);
    virtual void SetBarInfoEx(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd);
    void GetBarInfo(CControlBarInfo* pInfo) override;
    void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;

    // The button under point: its command id (TOOLINFO for the tooltip when given), or -1.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // A button's tooltip: the part after '\n' of the command's string, else all of it.
    virtual BOOL GetToolTipText(UINT nID, CString& strText) const;

    // While locked, button changes neither lay the bar out nor repaint it.
    void LockToolBar(BOOL bLock);
    BOOL IsLocked() const { return m_bLocked; }
    // Customise mode: presses drag buttons between toolbars instead of clicking them.
    void EnableConfigMode(BOOL bEnable) { m_bConfigMode = bEnable; }
    // This toolbar's own mode, or its manager's for all its toolbars.
    BOOL InConfigMode() const;
    int GetCurBtn() const { return m_nCurBtn; }

    virtual int GetStdBtnHeight() const;
    CSize GetButtonSize() const { return m_sizeButton; }
    void SetButtonSize(CSize size) { m_sizeButton = size; }
    BOOL CoolLookEnabled() const { return (m_dwExStyle & CBRS_EX_COOLBORDERS) != 0; }
    BOOL IsVertical() const { return m_bVertical; }
    SECBmpMgr* GetBmpMgr() const { return m_pBmpMgr; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    float rowShare() const override { return 0.0f; }
    void DoPaint(CDC* pDC) override;
    // Lays the buttons out from the inside corner and places the window buttons.
    virtual void LayoutButtons();

    // A press on button nIndex in customise mode: follows the mouse and drops the button on the
    // toolbar under the mouse (or off every toolbar: removed). FALSE refuses the drag.
    virtual BOOL DragButton(int nIndex, CPoint point);
    virtual BOOL DropButton(CRect& dropRect, SECStdBtn* pDragBtn, BOOL bAdd);
    // Where a button dropped at the rectangle (screen) goes among this toolbar's buttons.
    int DropIndex(const CRect& dropRect) const;

    enum : UINT_PTR
    {
        flyByTimer = 0xE002,  // fly-by: notices when the mouse left the button it raised
    };

    int m_nPressed;  // the button held down, -1: none
    int m_nHot;      // the button under the mouse with fly-by, -1: none
    BOOL m_bVertical;  // the mode flag: docked on the left or right

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCancelMode();
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
    BOOL hasGripper() const override;
    void placeChild() override;

    // A new button for nID: from the manager's button map, else a standard or separator button.
    virtual SECStdBtn* CreateBtn(UINT nID, UINT nStyle, const UINT_PTR* pData);
    BOOL insertBtn(int nPos, SECStdBtn* pBtn);
    // A window button gets its control once the toolbar's window exists; FALSE drops it.
    BOOL createBtnWnd(SECStdBtn* pBtn);
    void buttonsChanged(BOOL bNoUpdate);
    void notify(UINT nCode);
    void setHot(int nIndex);
    // CBRS_FLYBY: the hot button's status text (the idle text without one) to the command target.
    void reportFlyBy(SECStdBtn* hot);
    void relayToolTip(UINT message, WPARAM wParam, LPARAM lParam);
    CWnd* commandTarget() const;
    CSize measureButtons(BOOL bVertical) const;

    std::vector<SECStdBtn*> m_btns;  // owned
    SECToolBarManager* m_pManager;
    SECBmpMgr* m_pBmpMgr;
    CSize m_sizeButton;
    BOOL m_bLocked;
    BOOL m_bConfigMode;
    int m_nCurBtn;
    CToolTipCtrl m_toolTip;
    INT_PTR m_nLastTool;
};
