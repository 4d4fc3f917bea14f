#include "Registry.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0)
{
}

CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_hInstance(nullptr), m_pszAppName(nullptr), m_pszExeName(nullptr), m_strAppName(lpszAppName)
{
    m_hThread = GetCurrentThread();
    m_nThreadID = GetCurrentThreadId();
    mfc_internal::registerApp(this);
}

CWinApp::~CWinApp() { mfc_internal::unregisterApp(this); }

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

void CWinApp::attachModule(HINSTANCE hInstance)
{
    m_hInstance = hInstance;
    m_strExeName = mfc_internal::moduleTitle(hInstance);
    if (m_strAppName.IsEmpty())
    {
        // The module's own title string, else its file title.
        char title[256];
        int length = LoadStringA(hInstance, AFX_IDS_APP_TITLE, title, sizeof title);
        m_strAppName = length > 0 ? CString(title, length) : m_strExeName;
    }
    m_pszAppName = m_strAppName;
    m_pszExeName = m_strExeName;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    if ((nType & MB_ICONMASK) == 0)
    {
        switch (nType & MB_TYPEMASK)
        {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        case MB_ABORTRETRYIGNORE:
        case MB_RETRYCANCEL: break;
        }
    }
    return MessageBoxA(GetActiveWindow(), lpszPrompt, m_pszAppName, nType);
}

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return MessageBoxA(GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString prompt;
    prompt.LoadString(nIDPrompt);
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(prompt, nType, nIDHelp);
}
