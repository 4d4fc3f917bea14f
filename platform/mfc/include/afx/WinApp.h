#pragma once

#include <afx/CmdTarget.h>
#include <afx/String.h>

// Thread and application objects. The application object of a module (the program or a
// regular DLL) is the one AfxGetApp returns while that module's state is current. A regular
// DLL's InitInstance runs when it attaches to the process (FALSE fails the load), its
// ExitInstance when it detaches.
//
// A C++ exception thrown by a message handler is caught at the window procedure (unwinding
// through the system's frames is unsafe), kept for the thread, and thrown again once the
// message call returns to our code: after DispatchMessage in the pump, after CWnd::SendMessage.
// So a guard around Run sees it as if it had passed the loop.
class AFX_API CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The message loop: idle processing while the queue is empty (only once a main window
    // exists), one message at a time, until WM_QUIT; returns ExitInstance's code.
    virtual int Run();
    // Takes one message and dispatches it; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // The thread's idle work; count 0 first after each non-idle message. TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    // Whether the message starts a new round of idle processing (not WM_TIMER, mouse moves
    // at the same place, WM_PAINT, WM_NULL).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    // Offers the message to the windows from its target up to the main window; TRUE: taken.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // A message for the thread itself (no window): handled by the thread's map
    // (ON_THREAD_MESSAGE); an unknown one is ignored.
    virtual BOOL DispatchThreadMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd();

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;

private:
    CPoint m_ptCursorLast;
    UINT m_nMsgLast;
};

// The thread object of the calling thread: the application on its own thread, else null.
AFX_API CWinThread* AFXAPI AfxGetThread();
// Throws the exception a handler on this thread left at the window procedure, if any.
AFX_API void AFXAPI AfxRethrowPendingException();

// What the command line asks for, filled by CWinApp::ParseCommandLine.
class AFX_API CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    // Called once per argument: the text without its leading '-' or '/', whether it was a
    // switch, whether it is the last one.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    int m_nShellCommand;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const char* pszParam);
    void ParseParamNotFlag(const char* pszParam);
    void ParseLast(BOOL bLast);
};

class AFX_API CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // Shows a message box for AfxMessageBox (owner: the thread's active window, title: the
    // application's name).
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Calls rCmdInfo.ParseParam for each argument of the program's command line.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // The same for arguments given as a command-line text (quotes as the C runtime reads them).
    static void ParseCommandLineText(LPCSTR lpszCommandLine, CCommandLineInfo& rCmdInfo);

    // Profile settings go to HKEY_CURRENT_USER\Software\<key>\<application name>.
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // Reads the count of recent files kept (the recent list itself is the framework's).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // The key of a section under the application's key (created), or null without a registry key.
    HKEY GetSectionKey(LPCSTR lpszSection);
    HKEY GetAppRegistryKey();

    // Without document templates there is no document to open: null.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // The printer setup dialog.
    afx_msg void OnFilePrintSetup();

    // Called when the module that holds the application takes it: the instance handle and
    // the names (the given name, else string AFX_IDS_APP_TITLE, else the module's file title).
    void attachModule(HINSTANCE hInstance);

    HINSTANCE m_hInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;
    LPCSTR m_pszRegistryKey;
    LPCSTR m_pszProfileName;
    LPCSTR m_pszHelpFilePath;  // <program folder>\<exe name>.HLP
    UINT m_nMaxMRU;

private:
    friend class CPrintDialog;  // starts from the application's printer and keeps the choice
    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    CString m_strHelpFilePath;
    HGLOBAL m_hDevMode;
    HGLOBAL m_hDevNames;
};

// The body of a program's WinMain: the application's InitInstance, then its Run. A failed
// InitInstance destroys the main window if there is one and runs ExitInstance; the result is 1
// then, as when there is no application.
AFX_API int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

AFX_API int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
AFX_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
AFX_API CWnd* AFXAPI AfxGetMainWnd();

// Wait cursors: counted per thread, the arrow comes back when the last one ends.
AFX_API void AFXAPI AfxBeginWaitCursor();
AFX_API void AFXAPI AfxEndWaitCursor();

class AFX_API CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

// OLE for the GUI thread: OleInitialize and the thread's message filter (AfxOleGetMessageFilter
// in afxole.h), made and registered on the first call. FALSE when OLE cannot start.
AFX_API BOOL AFXAPI AfxOleInit();
AFX_API void AFXAPI AfxEnableControlContainer();
// Loads the rich-edit library from the system folder (riched20.dll; version 5: msftedit.dll).
AFX_API BOOL AFXAPI AfxInitRichEdit();
AFX_API BOOL AFXAPI AfxInitRichEdit2();
AFX_API BOOL AFXAPI AfxInitRichEdit5();

// Thread messages by number (in a CWinThread's map); the handler is void (WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(message, 0, 0, 0, AfxSig_vwl, void (CCmdTarget::*)(WPARAM, LPARAM), memberFxn)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) ON_THREAD_MESSAGE(nMessageVariable, memberFxn)
