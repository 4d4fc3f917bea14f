// The shared wizard window of the script dialogs: a picture panel on the left, a page area on
// the right, and the buttons Back, Next and Cancel. One per process, made on first need and kept
// until the library unloads; the page dialog objects show their pages in it one at a time.
#pragma once

#include <afxwin.h>

class CMainFrame : public CDialog
{
public:
    // The wizard, made (hidden, without owner) on the first call.
    static CMainFrame* GetSharedFrame();
    // The wizard if it was made; destroys its page and the window. Called when the library unloads.
    static void DestroySharedFrame();

    // Replaces the current page by a new plain page of the template, shown in the page area.
    CDialog* ShowPage(UINT templateId);
    // Makes a page already created in the page area the current one and shows it.
    void SetCurrentPage(CDialog* page);
    void DestroyPage();
    CDialog* CurrentPage() const { return m_pCurrentPage; }
    // The page area control, the parent of every page.
    CWnd* PageArea() { return GetDlgItem(201); }
    int NextPageId() { return ++m_nLastPageId; }

    // Fills the picture panel from the file, else with the built-in picture.
    void SetBitmap(bool skipFile, const CString& fileName);
    bool IsBitmapSet() const { return m_bBitmapSet; }
    const CString& BitmapFile() const { return m_strBitmapFile; }

    int GetLastButton() const { return m_nLastButton; }
    void ResetLastButton() { m_nLastButton = -1; }

    // Runs the wizard's modal loop until a button ends it: 0 Back, 1 Next, 2 Cancel.
    int WaitForButton();

    // A process-unique 32-bit value naming the wizard, the same for every object.
    static long Handle32();

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    afx_msg void OnBack();
    afx_msg void OnNext();
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    CMainFrame();
    void buttonPressed(int button);

    CDialog* m_pCurrentPage = nullptr;
    int m_nLastButton = -1;
    int m_nLastPageId = 486;
    bool m_bBitmapSet = false;
    CString m_strBitmapFile;
    CStatic m_bitmapCtrl;
    HBITMAP m_loadedBitmap = nullptr;
};
