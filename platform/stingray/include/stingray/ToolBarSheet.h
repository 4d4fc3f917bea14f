#pragma once

#include <afxdlgs.h>
#include <stingray/BtnGroup.h>
#include <stingray/CustomizeRes.h>
#include <stingray/ToolBarManager.h>

#include <memory>
#include <vector>

// The toolbar customisation sheet: its pages bound to a frame's toolbar manager. While it runs
// the manager's toolbars are in customise mode (buttons are dragged, not clicked).
class SEC_API SECToolBarSheet : public CPropertySheet
{
    DECLARE_DYNAMIC(SECToolBarSheet)
public:
    explicit SECToolBarSheet(LPCSTR pszCaption = "Customize", CWnd* pParentWnd = nullptr);
    explicit SECToolBarSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;

protected:
    // The managers the pages are bound to, each once.
    std::vector<SECToolBarManager*> managers() const;
};

// The toolbars page: a check list of the manager's toolbars (checked: shown), the selected
// user toolbar's name, new, reset and delete, tooltips and the cool look for every toolbar.
class SEC_API SECToolBarsPage : public CPropertyPage
{
    DECLARE_DYNAMIC(SECToolBarsPage)
public:
    explicit SECToolBarsPage(UINT nIDTemplate = IDD_SEC_TOOLBARS_PAGE, UINT nIDCaption = 0);
    void SetManager(SECToolBarManager* pManager) { m_pManager = pManager; }
    SECToolBarManager* GetManager() const { return m_pManager; }

    BOOL OnInitDialog() override;
    // The selected toolbar, or null.
    SECCustomToolBar* GetSelectedToolBar() const;
    // Lists the manager's toolbars again, keeping the selection where it can.
    virtual void FillToolBarList();
    // The name edit, Delete and Reset for the selected toolbar.
    virtual void RefreshSelection();
    // A user toolbar: made in customisation, renamed and deleted there.
    virtual BOOL IsUserToolBar(const SECCustomToolBar* pToolBar) const;

protected:
    afx_msg void OnSelChange();
    afx_msg void OnCheckChange();
    afx_msg void OnNameChange();
    afx_msg void OnNew();
    afx_msg void OnReset();
    afx_msg void OnDelete();
    afx_msg void OnResetAll();
    afx_msg void OnToolTips();
    afx_msg void OnCoolLook();
    DECLARE_MESSAGE_MAP()

    void selectToolBar(const SECCustomToolBar* pToolBar);
    void applyToAllBars(DWORD dwStyle, DWORD dwExStyle, BOOL bOn);

    SECToolBarManager* m_pManager;
    CCheckListBox m_list;
    BOOL m_bFilling;
};

// The commands page: the button groups as categories; the selected one's toolbar shows its
// buttons to drag onto the frame's toolbars; a pressed button's description below.
class SEC_API SECToolBarCmdPage : public CPropertyPage
{
    DECLARE_DYNAMIC(SECToolBarCmdPage)
public:
    explicit SECToolBarCmdPage(UINT nIDTemplate = IDD_SEC_TOOLBAR_CMD_PAGE, UINT nIDCaption = 0);
    ~SECToolBarCmdPage() override;
    void SetManager(SECToolBarManager* pManager) { m_pManager = pManager; }
    SECToolBarManager* GetManager() const { return m_pManager; }

    // A group of the page (owned from here on); before the page is shown.
    void AddBtnGroup(SECBtnGroup* pGroup);
    void DefineBtnGroup(LPCSTR lpszTitle, int nBtnCount, const UINT* lpBtnIDs);
    int GetBtnGroupCount() const { return static_cast<int>(m_groups.size()); }
    SECBtnGroup* GetBtnGroup(int nIndex) const { return m_groups[static_cast<size_t>(nIndex)].get(); }
    // The group whose toolbar is shown, or -1.
    int GetCurGroup() const { return m_nCurGroup; }
    void SelectGroup(int nIndex);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The description of a command: its string's status part (before '\n'); FALSE when none.
    virtual BOOL GetBtnDescription(UINT nID, CString& strText) const;

protected:
    afx_msg void OnCategoryChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // "WM_BARNOTIFY" from a group toolbar: its current button changed (code 4).
    virtual void OnBarNotify(UINT nCode, SECCustomToolBar* pToolBar);
    CRect groupRect() const;

    SECToolBarManager* m_pManager;
    std::vector<std::unique_ptr<SECBtnGroup>> m_groups;
    int m_nCurGroup;
    BOOL m_bInitialized;
};
