/*
 * Supplies the exception classes, their message texts and the AfxThrow helpers. Exceptions are
 * thrown as pointers to heap objects, so a handler catches a pointer and disposes of it with
 * Delete. ReportError asks GetErrorMessage for a text and falls back to a string resource or a
 * fixed sentence when there is none. For files, a system error code is translated to a cause by
 * OsErrorToException, and that cause later picks the message text.
 */
#include <afxwin.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// Frees the object only if it was made with auto-delete on, so callers can use it without knowing
// how the object was allocated. An object on the stack must not get here with the flag set, and
// the pointer must not be used after the call.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// Copies as much as fits and ends it with a null. With nMaxError 5, "Out of memory." becomes "Out
// " plus the null, and the result is still TRUE: cutting the text short is not reported.
BOOL CException::copyMessage(const CString& text, LPSTR lpszError, UINT nMaxError)
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // The check for zero above keeps nMaxError - 1 from wrapping round to a huge count.
    size_t count = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(nMaxError - 1));
    std::memcpy(lpszError, text.GetString(), count);
    lpszError[count] = '\0';
    return TRUE;
}

// The base class has no text of its own. It leaves an empty string and returns FALSE, which is
// what sends ReportError to its fallbacks.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

// Tries the exception's own text first, then the caller's string ID, then a fixed sentence, and
// returns the answer of whichever message box was shown. Texts over 511 characters are cut.
int CException::ReportError(UINT nType, UINT nMessageID) const
{
    char message[512];
    if (GetErrorMessage(message, sizeof message))
        return AfxMessageBox(message, nType);
    if (nMessageID != 0)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("An unsupported operation was attempted.", nType);
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return copyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return copyMessage("The operation is not supported.", lpszError, nMaxError);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return copyMessage("An invalid argument was given.", lpszError, nMaxError);
}

// Keeps the raw system code beside the cause, because several codes share one cause and the exact
// one would otherwise be lost.
CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

// Looks the code up in a table from first to last. Many codes lead to one cause: ERROR_DISK_FULL
// and ERROR_HANDLE_DISK_FULL both give diskFull. A code that isn't listed gives genericException.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    static const struct
    {
        LONG error;
        int cause;
    } kCauses[] = {
        {NO_ERROR, none},
        {ERROR_FILE_NOT_FOUND, fileNotFound},
        {ERROR_PATH_NOT_FOUND, badPath},
        {ERROR_INVALID_NAME, badPath},
        {ERROR_BAD_PATHNAME, badPath},
        {ERROR_INVALID_DRIVE, badPath},
        {ERROR_BAD_NETPATH, badPath},
        {ERROR_TOO_MANY_OPEN_FILES, tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, accessDenied},
        {ERROR_WRITE_PROTECT, accessDenied},
        {ERROR_FILE_EXISTS, accessDenied},
        {ERROR_ALREADY_EXISTS, accessDenied},
        {ERROR_INVALID_HANDLE, invalidFile},
        {ERROR_CURRENT_DIRECTORY, removeCurrentDir},
        {ERROR_CANNOT_MAKE, directoryFull},
        {ERROR_NEGATIVE_SEEK, badSeek},
        {ERROR_SEEK, badSeek},
        {ERROR_SEEK_ON_DEVICE, badSeek},
        {ERROR_CRC, hardIO},
        {ERROR_NOT_READY, hardIO},
        {ERROR_GEN_FAILURE, hardIO},
        {ERROR_WRITE_FAULT, hardIO},
        {ERROR_READ_FAULT, hardIO},
        {ERROR_SHARING_VIOLATION, sharingViolation},
        {ERROR_LOCK_VIOLATION, lockViolation},
        {ERROR_DISK_FULL, diskFull},
        {ERROR_HANDLE_DISK_FULL, diskFull},
        {ERROR_HANDLE_EOF, endOfFile},
    };
    for (const auto& entry : kCauses)
        if (entry.error == lOsError)
            return entry.cause;
    return genericException;
}

// Passes on both the translated cause and the original code. Callers should fetch GetLastError
// before any other system call can replace it.
void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Indexed directly by the cause, so the order must match the enumeration from none to
    // endOfFile. A cause added there needs its text at the same place here, and each text takes
    // exactly one %s for the file name.
    static const char* const kTexts[] = {
        "No error occurred with %s.",
        "An unexpected error occurred with %s.",
        "%s does not exist.",
        "The path of %s is not valid.",
        "%s cannot be opened: too many files are open.",
        "Access to %s is denied.",
        "%s has no valid file handle.",
        "%s is the current folder and cannot be removed.",
        "%s cannot be made: the folder is full.",
        "Seeking in %s failed.",
        "A device error occurred with %s.",
        "%s is in use by another process.",
        "A locked range of %s was accessed.",
        "The disk is full while writing %s.",
        "Reading %s went past its end.",
    };
    if (pnHelpContext)
        *pnHelpContext = 0;
    // m_cause is a plain int that may hold anything, so a value outside the table is treated as
    // genericException instead of reading past the array.
    int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
    // Keeps the sentence readable when no file name was given.
    CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    CString text;
    text.Format(kTexts[cause], name);
    return copyMessage(text, lpszError, nMaxError);
}

void AFXAPI AfxThrowMemoryException() { throw new CMemoryException; }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
