#pragma once

#include <afx/Dialog.h>

#include <prsht.h>

#include <vector>

class CPropertySheet;

// A page of a property sheet, made from its template (along the resource chain) when the sheet
// first shows it. The sheet's notifications reach the virtual handlers; a page whose window was
// never created gets none of them, and its SetModified does nothing.
class AFX_API CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CPropertyPage() override;
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

    // Enables or disables the sheet's Apply button for this page.
    void SetModified(BOOL bChanged = TRUE);

    // Becoming the current page: writes the controls again after the first time; FALSE refuses.
    virtual BOOL OnSetActive();
    // Leaving the page (another tab, OK): takes the values; FALSE keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply, for every page whose window exists: OnOK; FALSE keeps the sheet open.
    virtual BOOL OnApply();
    // Cancel, for every page whose window exists: OnCancel.
    virtual void OnReset();
    // Cancel asked on the current page; FALSE refuses.
    virtual BOOL OnQueryCancel();
    // A page neither ends the sheet nor takes values here; derived pages save in OnOK.
    void OnOK() override;
    void OnCancel() override;

    PROPSHEETPAGEA m_psp;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CString m_strCaption;
    BOOL m_bFirstSetActive;

private:
    friend class CPropertySheet;
    friend INT_PTR CALLBACK AfxPageDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// A property sheet (the system's), run modally: the pages added, the caption, the parent; the
// owner is disabled while it runs. DoModal returns IDOK or IDCANCEL.
class AFX_API CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // While the sheet runs: shows that page; before: the page it starts with.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCSTR lpszText, UINT nStyle = 0);

    virtual INT_PTR DoModal();
    // The sheet's window exists with its first page; before the modal loop runs.
    virtual BOOL OnInitDialog();
    // Ends the sheet with nEndID (IDOK or IDCANCEL) without asking the pages.
    void EndDialog(int nEndID);
    BOOL PressButton(int nButton);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL ContinueModal() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    PROPSHEETHEADERA m_psh;
    // The owner of the next run; a running sheet's window is re-parented by SetParent.
    CWnd* m_pParentWnd;

protected:
    std::vector<CPropertyPage*> m_pages;
    CString m_strCaption;
    int m_nButtonPressed;
};
