#pragma once

#include <afx/Exception.h>

// A WinInet failure: the error code and the caller's context value.
class AFX_API CInternetException : public CException
{
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD dwError);

    // The system's text of the error (WinInet's message table, then the system's).
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    DWORD_PTR m_dwContext;
    DWORD m_dwError;
};

// Throws a CInternetException*; dwError 0 takes GetLastError().
[[noreturn]] AFX_API void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
