#pragma once

#include <afx/Wnd.h>

// A dialog from a template. The template is looked up along the resource chain of the current
// module state (the module that holds the dialog's code first). DoModal creates the dialog
// modeless, disables its owner and runs the modal loop; it also runs on a thread without a
// CWinThread (a worker with no parent), whose state the layer makes when first asked.
// Create makes a modeless dialog: without parent, hidden unless its template says WS_VISIBLE,
// or as a child of any window (a frame control) when the template has WS_CHILD.
class AFX_API CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr, HINSTANCE hInstance = nullptr);

    // IDOK, IDCANCEL or what EndDialog gave; -1 when the template is missing or the dialog
    // cannot be made.
    virtual INT_PTR DoModal();
    // Ends the modal loop with nResult (only records it when no loop runs yet) and hides the dialog.
    void EndDialog(int nResult);

    // Called by WM_INITDIALOG: writes the members into the controls (UpdateData(FALSE)).
    // TRUE lets the system set the focus.
    virtual BOOL OnInitDialog();
    // Takes the values (UpdateData(TRUE)) and ends with IDOK; a refused value keeps the dialog open.
    virtual void OnOK();
    virtual void OnCancel();

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    // Keyboard navigation of the dialog (tab, arrows, default and cancel buttons).
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    // Ends a modal loop when the window goes by other means than EndDialog.
    afx_msg void OnNcDestroy();
    DECLARE_MESSAGE_MAP()

    // The template of m_lpszTemplateName along the resource chain and its module; null when missing.
    LPCDLGTEMPLATEA findTemplate(HINSTANCE& hInstance) const;
    BOOL createFromTemplate(LPCDLGTEMPLATEA lpDialogTemplate, HWND hWndParent, HINSTANCE hInstance);

    BOOL m_bModal;

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of every dialog this layer makes: WM_INITDIALOG reaches OnInitDialog;
// everything else is the window procedure's (the dialog is subclassed).
AFX_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
