#pragma once

#include <afx/CmdTarget.h>
#include <afx/String.h>

// Thread and application objects. The application object of a module (the program or a
// regular DLL) is the one AfxGetApp returns while that module's state is current. A regular
// DLL's InitInstance runs when it attaches to the process (FALSE fails the load), its
// ExitInstance when it detaches. The message loop comes with the window layer.
class AFX_API CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
};

class AFX_API CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Shows a message box for AfxMessageBox (owner: the thread's active window, title: the
    // application's name).
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Called when the module that holds the application takes it: the instance handle and
    // the names (the given name, else string AFX_IDS_APP_TITLE, else the module's file title).
    void attachModule(HINSTANCE hInstance);

    HINSTANCE m_hInstance;
    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;

private:
    CString m_strAppName;
    CString m_strExeName;
};

AFX_API int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
AFX_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
