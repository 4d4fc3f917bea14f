#pragma once

#include <stingray/SecApi.h>

#include <vector>

// Tab strip styles: the 3-D strip's side (bottom unless another side bit is set).
#define TWS_TABS_ON_BOTTOM 0x0010L
#define TWS_TABS_ON_TOP    0x0020L
#define TWS_TABS_ON_LEFT   0x0040L
#define TWS_TABS_ON_RIGHT  0x0080L
#define TWS_TABS_ON_SIDES  (TWS_TABS_ON_BOTTOM | TWS_TABS_ON_TOP | TWS_TABS_ON_LEFT | TWS_TABS_ON_RIGHT)

// What a tab strip sends its tab window when the user selects a tab (wParam: the index).
#define TCM_TABSEL 0x07E8

// The default id of a tab window.
#define SEC_IDW_TABWND 0xE900

// One tab: its caption, the client window shown while it is active, a menu and a value of the
// owner's, an icon and whether it can be chosen.
class SEC_API SECTab : public CObject
{
public:
    SECTab();
    CString m_csLabel;
    CWnd* m_pClient;
    HMENU m_hMenu;
    void* m_pExtra;
    HICON m_hIcon;
    BOOL m_bEnabled;
};

// The strip of tabs along one side of a tab window. It keeps the tab records, the active tab and
// the fonts, lays the tabs out from their captions and paints off screen; a click on an enabled
// tab activates it and tells the parent with TCM_TABSEL.
class SEC_API SECTabControlBase : public CWnd
{
    DECLARE_DYNAMIC(SECTabControlBase)
public:
    SECTabControlBase();
    ~SECTabControlBase() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    int GetActiveTab() const { return m_nActiveTab; }
    SECTab* GetTabPtr(int nIndex) const;
    virtual SECTab* InsertTab(int nIndex, LPCSTR lpszLabel, CWnd* pClient, HMENU hMenu = nullptr, void* pExtra = nullptr);
    virtual void DeleteTab(int nIndex);
    virtual void ActivateTab(int nIndex);
    virtual void ScrollToTab(int nIndex);
    // Whether the point (client) lies on the tab.
    virtual BOOL TabHit(int nIndex, CPoint point) const;
    virtual void InvalidateTab(int nIndex);
    virtual void RecalcLayout();
    BOOL GetTabInfo(int nIndex, LPCSTR& lpszLabel, BOOL& bSelected, CWnd*& pClient, HMENU& hMenu, void*& pExtra) const;
    void RenameTab(int nIndex, LPCSTR lpszLabel);
    void SetTabIcon(int nIndex, HICON hIcon);
    void EnableTab(int nIndex, BOOL bEnable = TRUE);
    BOOL IsTabEnabled(int nIndex) const;

    DWORD GetTabStyle() const { return m_dwTabStyle; }
    virtual void SetTabStyle(DWORD dwStyle, BOOL bRedraw = TRUE);
    // The fonts of the active and other tabs (not owned; the default GUI font when none).
    void SetFontActiveTab(CFont* pFont, BOOL bRedraw = TRUE);
    void SetFontInactiveTab(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFontActiveTab() const { return m_pFontActive; }
    CFont* GetFontInactiveTab() const { return m_pFontInactive; }
    // The strip's thickness across its side.
    virtual int GetStripThickness() const;
    BOOL IsVertical() const { return (m_dwTabStyle & (TWS_TABS_ON_LEFT | TWS_TABS_ON_RIGHT)) != 0; }

protected:
    // Where a tab lies (client), from the layout and the scroll offset.
    CRect tabRect(int nIndex) const;
    virtual void DrawTab(CDC& dc, int nIndex, const CRect& rect, BOOL bActive) = 0;
    void drawLabel(CDC& dc, const SECTab& tab, const CRect& rect, BOOL bActive);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    std::vector<SECTab*> m_tabs;
    std::vector<int> m_extents;  // each tab's length along the strip
    int m_nActiveTab;
    int m_nScroll;                // how far the strip is scrolled along its side
    DWORD m_dwTabStyle;
    CFont* m_pFontActive;
    CFont* m_pFontInactive;

private:
    int labelLength(CDC& dc, const SECTab& tab, BOOL bActive) const;
};

// The flat strip: tabs as buttons along the bottom.
class SEC_API SECTabControl : public SECTabControlBase
{
    DECLARE_DYNAMIC(SECTabControl)
public:
    virtual CRect GetButtonRect(int nIndex) const { return tabRect(nIndex); }
    void SetFontSelectedTab(CFont* pFont, BOOL bRedraw = TRUE) { SetFontActiveTab(pFont, bRedraw); }
    void SetFontUnselectedTab(CFont* pFont, BOOL bRedraw = TRUE) { SetFontInactiveTab(pFont, bRedraw); }
    CFont* GetFontSelectedTab() const { return GetFontActiveTab(); }
    CFont* GetFontUnselectedTab() const { return GetFontInactiveTab(); }

protected:
    void DrawTab(CDC& dc, int nIndex, const CRect& rect, BOOL bActive) override;
};

// The 3-D strip: raised tabs on the side its style names, the active one drawn forward.
class SEC_API SEC3DTabControl : public SECTabControlBase
{
    DECLARE_DYNAMIC(SEC3DTabControl)
public:
    virtual CRect GetTabRect(int nIndex) const { return tabRect(nIndex); }

protected:
    void DrawTab(CDC& dc, int nIndex, const CRect& rect, BOOL bActive) override;
};

// A window of tabbed clients: the strip along one side, the active tab's client filling the
// rest; only that client is shown.
class SEC_API SECTabWndBase : public CWnd
{
    DECLARE_DYNAMIC(SECTabWndBase)
public:
    SECTabWndBase();
    ~SECTabWndBase() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = SEC_IDW_TABWND);
    // Makes the strip (m_pTabCtrl) with the window's tab style; TRUE when it exists.
    virtual BOOL CreateTabCtrl(DWORD dwStyle, UINT nID) = 0;

    virtual SECTab* AddTab(CWnd* pClient, LPCSTR lpszLabel, HMENU hMenu = nullptr, void* pExtra = nullptr);
    virtual SECTab* InsertTab(CWnd* pClient, int nIndex, LPCSTR lpszLabel, HMENU hMenu = nullptr, void* pExtra = nullptr);
    virtual void RemoveTab(CWnd* pClient);
    virtual void RemoveTab(int nIndex);
    virtual void DeleteTab(int nIndex) { RemoveTab(nIndex); }
    // Shows the tab's client (hiding the one before) and makes the tab the strip's active one.
    virtual BOOL ActivateTab(CWnd* pClient, int nIndex);
    virtual BOOL ActivateTab(int nIndex);
    virtual void ScrollToTab(int nIndex);
    void SetTabIcon(int nIndex, HICON hIcon);
    void RenameTab(int nIndex, LPCSTR lpszLabel);
    void EnableTab(int nIndex, BOOL bEnable = TRUE);
    int GetTabCount() const;
    // The active tab's client and index; FALSE when there is none.
    BOOL GetActiveTab(CWnd*& pClient) const;
    BOOL GetActiveTab(int& nIndex) const;
    BOOL GetTabInfo(int nIndex, LPCSTR& lpszLabel, BOOL& bSelected, CWnd*& pClient, HMENU& hMenu, void*& pExtra) const;
    SECTab* GetTabPtr(int nIndex) const;
    int FindTab(const CWnd* pClient) const;
    virtual BOOL TabHit(int nIndex, CPoint point) const;
    virtual void InvalidateTab(int nIndex);
    virtual void RecalcLayout();

    DWORD GetTabStyle() const { return m_dwTabStyle; }
    virtual void SetTabStyle(DWORD dwStyle);
    void SetFontActiveTab(CFont* pFont, BOOL bRedraw = TRUE);
    void SetFontInactiveTab(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFontActiveTab() const;
    CFont* GetFontInactiveTab() const;

    SECTabControlBase* m_pTabCtrl;
    CWnd* m_pActiveWnd;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTabSelect(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    DWORD m_dwTabStyle;
};

class SEC_API SECTabWnd : public SECTabWndBase
{
    DECLARE_DYNAMIC(SECTabWnd)
public:
    SECTabWnd();
    BOOL CreateTabCtrl(DWORD dwStyle, UINT nID) override;
    void SetFontSelectedTab(CFont* pFont, BOOL bRedraw = TRUE) { SetFontActiveTab(pFont, bRedraw); }
    void SetFontUnselectedTab(CFont* pFont, BOOL bRedraw = TRUE) { SetFontInactiveTab(pFont, bRedraw); }
    CFont* GetFontSelectedTab() const { return GetFontActiveTab(); }
    CFont* GetFontUnselectedTab() const { return GetFontInactiveTab(); }
    // The flat strip keeps its tabs at the bottom.
    void SetTabStyle(DWORD dwStyle) override;
};

class SEC_API SEC3DTabWnd : public SECTabWndBase
{
    DECLARE_DYNAMIC(SEC3DTabWnd)
public:
    BOOL CreateTabCtrl(DWORD dwStyle, UINT nID) override;
};
