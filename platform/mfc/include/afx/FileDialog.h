#pragma once

#include <afx/Dialog.h>

#include <commdlg.h>

// The system's open and save dialogs (explorer style). m_ofn is the OPENFILENAMEA handed to the
// system (lStructSize = sizeof); callers may set its fields before DoModal, among them a hook of
// their own (called after the layer's) and a child template (found along the resource chain when
// hInstance is left null). The filter is "|"-separated pairs ("Text (*.txt)|*.txt||"), passed on
// with only the separators changed. While the dialog runs its child dialog is this object: the
// notifications reach OnNotify and the On* handlers; GetParent() is the system's dialog.
class AFX_API CFileDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    // IDOK or IDCANCEL (also when the system refuses the structure: CommDlgExtendedError tells).
    INT_PTR DoModal() override;

    // The chosen file: the text of m_ofn.lpstrFile up to its end (with several files chosen,
    // the first entry, the folder); its name, extension and title.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Each chosen file's full path (OFN_ALLOWMULTISELECT: folder and names), null after the last.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    // While the dialog runs: the control texts of the system's dialog.
    CString GetFolderPath() const;
    void SetControlText(int nID, LPCSTR lpszText);
    void HideControl(int nID);

    OPENFILENAMEA m_ofn;

protected:
    // Notifications while the dialog runs. OnFileNameOK returns TRUE to refuse the name.
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[64];

private:
    friend UINT_PTR CALLBACK AfxFileDialogHook(HWND, UINT, WPARAM, LPARAM);
    LPOFNHOOKPROC m_pfnCallerHook;
};

// The hook of every file dialog this layer shows.
AFX_API UINT_PTR CALLBACK AfxFileDialogHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
