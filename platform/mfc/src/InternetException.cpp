/*
 * Turns WinInet error codes into exceptions and into readable text. The text is looked up in
 * WinInet's own messages first and in the system's second.
 */
#include <afxinet.h>

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD dwError) : m_dwContext(0), m_dwError(dwError) {}

BOOL CInternetException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // WinInet's texts are in its message table; the module is only read, not run.
    HMODULE wininet = LoadLibraryExA("wininet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    char* buffer = nullptr;
    DWORD length = 0;
    if (wininet)
        length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                wininet, m_dwError, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    // Codes that wininet.dll has no text for, such as general Windows errors, are tried against
    // the system table.
    if (length == 0)
        length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, m_dwError, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    if (wininet)
        FreeLibrary(wininet);
    if (length == 0)
    {
        // On failure the caller still gets a terminated, empty string when there is room for one.
        if (lpszError && nMaxError > 0)
            *lpszError = '\0';
        return FALSE;
    }
    CString text(buffer, static_cast<int>(length));
    LocalFree(buffer);
    // System messages end in a line break, which would show up in a message box or log line.
    text.TrimRight();
    return copyMessage(text, lpszError, nMaxError);
}

void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // A zero code means the caller wants the calling thread's last error.
    auto* e = new CInternetException(dwError ? dwError : GetLastError());
    e->m_dwContext = dwContext;
    throw e;
}
