#pragma once

#include <stingray/FrameWnd.h>
#include <stingray/PaintBuffer.h>

#include <vector>

class SECMenuBar;
class SECWorksheetWnd;
class SECWorkbookWnd;

// The tab row of a workbook: one tab per worksheet (its icon and title), the active one raised;
// a click activates the tab's worksheet. Painted off screen in one step.
class SEC_API SECWorkbookTabs : public CWnd
{
public:
    BOOL Create(SECWorkbookWnd* pWorkbook, UINT nID);
    int GetTabCount() const { return static_cast<int>(m_sheets.size()); }
    CWnd* GetTabWnd(int nIndex) const;
    CRect GetTabRect(int nIndex) const;
    int TabHit(CPoint point) const;
    // Tabs are laid out again at the next paint; only the tab row repaints.
    void InvalidateTabs();
    int GetHeight() const;

    std::vector<HWND> m_sheets;  // in tab order

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
    void layoutTabs(CDC& dc) const;
    mutable std::vector<CRect> m_tabRects;
    SECPaintBuffer m_paintBuffer;
    SECWorkbookWnd* m_pWorkbook = nullptr;
};

// The kit's MDI frame with a workbook mode (a tab per child below the MDI client), the active
// control bar that sees commands first, the menu-bar pointer, bitmap menus and the hooks the
// kit calls when the window menu or the active child's zoom changes.
class SEC_API SECWorkbookWnd : public SECMDIFrameWnd
{
    DECLARE_DYNCREATE(SECWorkbookWnd)
public:
    SECWorkbookWnd();

    void SetWorkbookMode(BOOL bWorkbookMode);
    BOOL GetWorkbookMode() const { return m_bWorkbookMode; }
    // A child to show as a tab (worksheets add themselves); removed when its window goes.
    virtual void AddSheet(CWnd* pChild);
    virtual void RemoveSheet(CWnd* pChild);
    void InvalidateAllTabs();
    SECWorkbookTabs& GetTabs() { return m_tabs; }

    // Offered every command first while it is visible; cleared when a child is activated.
    void SetActiveCtrlBar(CControlBar* pBar) { m_pActiveCtrlBar = pBar; }
    CControlBar* GetActiveCtrlBar() const { return m_pActiveCtrlBar; }
    void EnableBmpMenus(BOOL bEnable = TRUE, BOOL bOwnerDraw = TRUE);
    BOOL BmpMenusEnabled() const { return m_bBmpMenus; }
    void SetMenuBar(SECMenuBar* pMenuBar) { m_pMenuBar = pMenuBar; }
    SECMenuBar* GetMenuBar() const { return m_pMenuBar; }

    // The window menu's list of children changed; the menu bar's menus follow.
    virtual void UpdateWindowMenu();
    // The active child was maximised or restored (bZoomed), or another child became active.
    virtual void OnMDIZoomChange(BOOL bZoomed);
    // Called by the worksheets.
    virtual void OnSheetActivate(CWnd* pChild);
    // Alt or F10 alone (0), or Alt with a letter: the menu bar opens a popup; FALSE when none.
    virtual BOOL ActivateMenu(UINT nChar);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void RecalcLayout(BOOL bNotify = TRUE) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    SECWorkbookTabs m_tabs;
    BOOL m_bWorkbookMode;
    BOOL m_bBmpMenus;
    BOOL m_bOwnerDrawMenus;
    BOOL m_bLastZoomed;
    BOOL m_bAltAlone;  // Alt went down and no other key since
    CControlBar* m_pActiveCtrlBar;
    SECMenuBar* m_pMenuBar;
    std::vector<HBITMAP> m_menuImages;  // made for bitmap menus, owned
};

// An MDI child of a workbook: shows as a tab with its sheet icon, tells the workbook when it
// is activated, maximised or restored.
class SEC_API SECWorksheetWnd : public CMDIChildWnd
{
    DECLARE_DYNCREATE(SECWorksheetWnd)
public:
    SECWorksheetWnd();

    void SetSheetIcon(HICON hIcon);
    // The sheet icon, else the window's own (small first).
    HICON GetSheetIcon() const;
    SECWorkbookWnd* GetWorkbook() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    HICON m_hSheetIcon;  // not owned
};
