/*
 * Wraps a Win32 file handle and turns system failures into CFileException. The helpers translate
 * the open flags into CreateFile arguments, and Open uses them to obtain the handle that the
 * reading, writing and seeking methods then share. Open reports failure by its return value, while
 * the constructor that takes a name and the I/O methods throw. m_bCloseOnDelete decides whether
 * the destructor closes the handle.
 */
#include <afxwin.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The access mode is a value in the low two bits, not a set of flags, so it is compared as a
// whole. Anything but write or read-write means read.
DWORD accessOf(UINT flags)
{
    switch (flags & 3)
    {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

// The CFile flags say what others are denied, Win32 says what they are allowed, so the sense is
// turned round: denying write leaves FILE_SHARE_READ.
DWORD shareOf(UINT flags)
{
    switch (flags & 0x70)
    {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // shareExclusive, shareCompat
    }
}

// modeNoTruncate counts only together with modeCreate, where it keeps the contents of an existing
// file. Without modeCreate the file must exist.
DWORD dispositionOf(UINT flags)
{
    if (flags & CFile::modeCreate)
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}

DWORD attributesOf(UINT flags)
{
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & CFile::osNoBuffer)
        attributes |= FILE_FLAG_NO_BUFFERING;
    if (flags & CFile::osWriteThrough)
        attributes |= FILE_FLAG_WRITE_THROUGH;
    if (flags & CFile::osRandomAccess)
        attributes |= FILE_FLAG_RANDOM_ACCESS;
    if (flags & CFile::osSequentialScan)
        attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return attributes;
}

CString fullPathOf(LPCSTR name)
{
    char path[MAX_PATH];
    DWORD length = GetFullPathNameA(name, MAX_PATH, path, nullptr);
    // Zero means failure, and a length of MAX_PATH or more means the buffer was too small. Either
    // way the name is kept as it was given.
    if (length == 0 || length >= MAX_PATH)
        return CString(name);
    return CString(path, static_cast<int>(length));
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// A handle passed in is not closed by the destructor; the caller stays responsible for it unless
// Close or Abort is called.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Uses Abort rather than Close, because Close may throw and a destructor must not.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

// On failure fills pError, if given, and returns FALSE with no handle held. On success pError is
// left untouched.
BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A file still open in this object is closed first, and a failure of that close is ignored.
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = fullPathOf(lpszFileName ? lpszFileName : "");
    // The handle can be inherited by child processes unless modeNoInherit is given.
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE file = CreateFileA(lpszFileName ? lpszFileName : "", accessOf(nOpenFlags), shareOf(nOpenFlags), &security,
                              dispositionOf(nOpenFlags), attributesOf(nOpenFlags), nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        // Fetched at once, before another call can overwrite the thread's last error.
        LONG error = static_cast<LONG>(GetLastError());
        if (pError)
        {
            pError->m_cause = CFileException::OsErrorToException(error);
            pError->m_lOsError = error;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = file;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Reaching the end of the file is no error: the count returned is then smaller than nCount, or 0.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    // The system reported success but took fewer bytes. That is treated as a full disk, with -1 as
    // the code because there is no system error to pass on.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

// nFrom goes straight to SetFilePointerEx, so the values of begin and its siblings must equal
// FILE_BEGIN, FILE_CURRENT and FILE_END.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, distance, &position, nFrom))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

// SetEndOfFile cuts or extends at the current position, so the pointer has to be moved first. It
// stays at the new end afterwards.
void CFile::SetLength(ULONGLONG dwNewLen)
{
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero = {};
    LARGE_INTEGER position;
    // Moving by zero from the current place changes nothing but reports the position.
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close()
{
    BOOL closed = TRUE;
    if (m_hFile != hFileNull)
        closed = CloseHandle(m_hFile);
    // The members are reset before a possible throw, so that the destructor won't close the same
    // handle a second time.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (!closed)
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// Closes without reporting errors, which lets the destructor and Open call it.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const
{
    // The later of the two separators wins. In "C:\a/b.txt" they are at 2 and 4, so the name
    // starts at 5. With neither, -1 + 1 gives 0 and the whole string is returned.
    int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot in first place doesn't start an extension: ".profile" stays whole, while "a.tar.gz"
    // gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}
