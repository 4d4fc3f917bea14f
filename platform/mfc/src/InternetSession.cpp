/*
 * Owns a WinInet session handle and opens addresses in it as file objects. A session that cannot
 * be opened throws from the constructor, and failures in OpenURL throw as well, while the option
 * calls report FALSE.
 */
#include <afxinet.h>
#include <afx/ModuleState.h>

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

namespace {

bool isHttpAddress(LPCSTR url)
{
    return _strnicmp(url, "http://", 7) == 0 || _strnicmp(url, "https://", 8) == 0;
}

} // namespace

CInternetSession::CInternetSession(LPCSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCSTR pstrProxyName,
                                   LPCSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext), m_hSession(nullptr)
{
    LPCSTR agent = pstrAgent ? pstrAgent : AfxGetAppName();
    // An agent name is always sent: the caller's, else the application's, and "MFC" when that is
    // null or empty.
    m_hSession = InternetOpenA(agent && *agent ? agent : "MFC", dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
    if (!m_hSession)
        AfxThrowInternetException(m_dwContext);
}

CInternetSession::~CInternetSession()
{
    Close();
}

void CInternetSession::Close()
{
    if (m_hSession)
    {
        InternetCloseHandle(m_hSession);
        m_hSession = nullptr;
    }
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags)
{
    (void)dwFlags;  // no option of ours takes flags
    return InternetSetOptionA(m_hSession, dwOption, &dwValue, sizeof(dwValue));
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const
{
    DWORD size = sizeof(dwValue);
    return InternetQueryOptionA(m_hSession, dwOption, &dwValue, &size);
}

CInternetFile* CInternetSession::OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext, DWORD dwFlags, LPCSTR pstrHeaders,
                                         DWORD dwHeadersLength)
{
    if (!m_hSession)
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (!pstrURL || !*pstrURL)
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INVALID_URL);
    // A length of -1 tells WinInet to measure the null-terminated header text itself.
    if (pstrHeaders && dwHeadersLength == 0)
        dwHeadersLength = static_cast<DWORD>(-1);
    HINTERNET file = InternetOpenUrlA(m_hSession, pstrURL, pstrHeaders, dwHeadersLength, dwFlags, dwContext);
    if (!file)
        AfxThrowInternetException(dwContext);
    // Web addresses get the class that can also query status and headers; the scheme is compared
    // without regard to case. The caller owns the returned object, whose destructor closes the
    // handle.
    if (isHttpAddress(pstrURL))
        return new CHttpFile(file, pstrURL, dwContext);
    return new CInternetFile(file, pstrURL, dwContext);
}
