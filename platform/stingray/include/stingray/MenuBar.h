#pragma once

#include <stingray/CustomToolBar.h>

class SECMenuBar;

// Menu-bar flags (SECMenuBar::EnableBitFlag).
#define SEC_MENUBAR_MDIBUTTONS 0x0001L  // a maximised MDI child's icon and caption buttons in the bar

// A top-level menu of the menu bar: its text (with its & mnemonic) and popup.
class SEC_API SECMenuBtn : public SECStdBtn
{
public:
    SECMenuBtn();
    void AdjustSize() override;
    void DrawButton(CDC& dc) override;
    // The mnemonic letter, upper case; 0 when none.
    char GetMnemonic() const;

    CString m_strText;
    HMENU m_hSubMenu;  // owned by the menu
};

// The caption buttons of a maximised MDI child: minimise, restore and close side by side. It
// keeps the child's style bits, the size of one part and the part pressed (-1: none).
class SEC_API SECBtnCaption : public SECStdBtn
{
public:
    enum Part
    {
        partNone = -1,
        partMinimize = 0,
        partRestore = 1,
        partClose = 2,
    };
    SECBtnCaption();
    void AdjustSize() override;
    void DrawButton(CDC& dc) override;
    // The three parts in the button's rectangle.
    virtual void DrawFace(CDC& dc);
    CRect GetPartRect(int nPart) const;
    int PartHit(CPoint point) const;

    DWORD m_dwChildStyle;
    int m_cxPart;
    int m_cyPart;
    int m_nPressedPart;
};

// A maximised MDI child's system-menu icon.
class SEC_API SECCapMenuBtn : public SECStdBtn
{
public:
    SECCapMenuBtn();
    void AdjustSize() override;
    void DrawButton(CDC& dc) override;
    HICON m_hIcon;
};

// The kit's menu bar (id AFX_IDW_MENUBAR): a toolbar of menu buttons built from an HMENU; a
// press opens the button's popup, the mouse and the left and right keys move to the neighbour
// popups while one is open, Alt opens the first. A maximised MDI child's icon and caption
// buttons join the bar at its ends.
class SEC_API SECMenuBar : public SECCustomToolBar
{
    DECLARE_DYNCREATE(SECMenuBar)
public:
    SECMenuBar();
    ~SECMenuBar() override;

    BOOL CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  UINT nID = AFX_IDW_MENUBAR, LPCSTR lpszTitle = "Menu bar") override;
    // The menu the buttons show (not owned); the buttons are rebuilt.
    void SetMenu(HMENU hMenu);
    HMENU GetMenu() const { return m_hMenu; }
    // Rebuilds the buttons from the menu; bNoLayout: the frame's layout is left alone.
    virtual void ResetMenus(BOOL bNoLayout = FALSE);
    void EnableBitFlag(DWORD dwFlag, BOOL bEnable = TRUE);
    BOOL IsBitFlagEnabled(DWORD dwFlag) const { return (m_dwBitFlags & dwFlag) != 0; }
    CFont* GetMenuFont();
    int GetStdBtnHeight() const override;

    // Opens popup nIndex and follows the user from popup to popup until a menu closes for good.
    virtual void TrackMenu(int nIndex, BOOL bKeyboard = FALSE);
    BOOL IsTracking() const { return m_nTracking >= 0; }
    // Closes the open popup for good (what it shows is going away); TrackMenu returns once the
    // popup's loop has ended. Nothing when no popup is open.
    void CancelMenu();
    // The registered message "WM_SECGETMENU" a menu button without a popup of its own sends its
    // frame: wParam 0, lParam the popup's index (a SECTBMenuBtn's menu index, else the low bits
    // of the button's id); the answer is the menu to open (the frame's, not the bar's), or null.
    static UINT GetMenuMessage();
    // The menu button nIndex opens: its own popup, else the one its frame answers.
    virtual HMENU GetPopupMenu(int nIndex);
    // Alt, F10 (0) or Alt with a letter: opens the first popup or the one of that mnemonic.
    virtual BOOL ActivateMenu(UINT nChar);
    // A message of the open popup's loop; TRUE when the bar took it.
    virtual BOOL MenuMouseEvent(MSG* pMsg);
    virtual BOOL MenuKeyEvent(MSG* pMsg);
    // The active MDI child changed its zoom (flag 0) or the bar asks again; 1 when the caption
    // buttons were shown or hidden.
    virtual int OnZoomChange(int nFlag);
    BOOL DragButton(int nIndex, CPoint point) override;
    BOOL DropButton(CRect& dropRect, SECStdBtn* pDragBtn, BOOL bAdd) override;
    void RemoveBtns() override;
    // The record keeps the menu buttons only (type SEC_TYPEID_MENUBAR), never a child's caption
    // buttons; a bar built from a menu takes its buttons from the menu again, not the record.
    void GetBarInfo(CControlBarInfo* pInfo) override;
    void GetBarInfoEx(SECControlBarInfo* pInfo) override;
    void SetBarInfoEx(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;

    SECCapMenuBtn m_capMenuBtn;
    SECBtnCaption m_btnCaption;
    int m_nTracking;  // the popup open, -1: none

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CMDIChildWnd* activeChild(BOOL* pbZoomed = nullptr) const;
    void takeOutCaptionBtns();
    int menuIndexAt(CPoint screen) const;
    int neighbour(int nIndex, int nStep) const;
    static LRESULT CALLBACK menuFilter(int nCode, WPARAM wParam, LPARAM lParam);

    HMENU m_hMenu;
    DWORD m_dwBitFlags;
    CFont m_menuFont;
    int m_nNextTrack;
    BOOL m_bNextByKey;
    HMENU m_hOpenPopup;
    HHOOK m_hFilter;
};
