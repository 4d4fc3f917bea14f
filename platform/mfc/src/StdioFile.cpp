/*
 * Layers a buffered C stream over CFile. Open lets CFile open the Win32 handle, wraps that in a C
 * runtime descriptor and then in a FILE, and from there reads, writes and seeks go through the
 * stream. Closing the stream closes the descriptor and the handle too, so Close and Abort only
 * reset m_hFile. Reading, writing and seeking use m_pStream unchecked and so need a successful
 * Open first.
 */
#include <afxwin.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

[[noreturn]] void throwStreamError(const CString& name)
{
    // The C runtime keeps the Win32 error of its last failing call.
    LONG error = static_cast<LONG>(_doserrno);
    // Zero holds no Win32 error to translate, so a generic cause is thrown instead.
    if (error == 0)
        AfxThrowFileException(CFileException::genericException, -1, name);
    CFileException::ThrowOsError(error, name);
}

} // namespace

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Abort drops the result of fclose, so a failed flush cannot throw out of the destructor.
    if (m_pStream && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_pStream)
        Abort();
    // Text and binary concern only the C runtime layer, so CFile does not see these flags;
    // nOpenFlags keeps them for the mode below.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;
    bool binary = (nOpenFlags & typeBinary) != 0;
    int osFlags = binary ? _O_BINARY : _O_TEXT;
    const char* mode;
    switch (nOpenFlags & 3)
    {
    case modeWrite: osFlags |= _O_WRONLY; mode = binary ? "wb" : "wt"; break;
    case modeReadWrite: osFlags |= _O_RDWR; mode = binary ? "r+b" : "r+t"; break;
    default: osFlags |= _O_RDONLY; mode = binary ? "rb" : "rt"; break;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_hFile), osFlags);
    FILE* stream = fd >= 0 ? _fdopen(fd, mode) : nullptr;
    if (!stream)
    {
        // Once _open_osfhandle succeeds the descriptor owns the handle, and _close releases both.
        // If it failed, the handle is still ours to close.
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(m_hFile);
        m_hFile = hFileNull;
        m_bCloseOnDelete = FALSE;
        if (pError)
        {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = -1;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_pStream = stream;  // owns the handle now
    return TRUE;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    size_t read = fread(lpBuf, 1, nCount, m_pStream);
    // fread returns 0 at the end of the file as well as on failure; ferror tells them apart. Data
    // read before an error is still returned.
    if (read == 0 && ferror(m_pStream))
    {
        clearerr(m_pStream);
        throwStreamError(m_strFileName);
    }
    return static_cast<UINT>(read);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        throwStreamError(m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // nFrom is also the index into kOrigins, so the range test must come first.
    if (nFrom > end || _fseeki64(m_pStream, lOff, kOrigins[nFrom]) != 0)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetLength() const
{
    // Bytes still in the stream buffer are unknown to the handle, whose length CFile reports.
    fflush(m_pStream);
    return CFile::GetLength();
}

ULONGLONG CStdioFile::GetPosition() const
{
    long long position = _ftelli64(m_pStream);
    if (position < 0)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    return static_cast<ULONGLONG>(position);
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0)
        throwStreamError(m_strFileName);
}

void CStdioFile::Close()
{
    // fclose writes out what is still buffered, so it can fail on data that Write accepted. The
    // members are reset before the throw, so the destructor does not close the stream again.
    int result = m_pStream ? fclose(m_pStream) : 0;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (result != 0)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CStdioFile::Abort()
{
    if (m_pStream)
        fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    char buffer[256];
    bool any = false;
    // A long line arrives in pieces of at most 255 characters: 300 characters come as 255, then 45
    // with the newline, which is dropped.
    while (fgets(buffer, sizeof buffer, m_pStream))
    {
        any = true;
        size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n')
        {
            rString.Append(buffer, static_cast<int>(length - 1));
            return TRUE;
        }
        rString.Append(buffer, static_cast<int>(length));
    }
    if (ferror(m_pStream))
    {
        clearerr(m_pStream);
        throwStreamError(m_strFileName);
    }
    // A last line without a newline still counts; FALSE means nothing was left to read.
    return any;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax)
{
    // Unlike the CString overload, this keeps the newline and stops after nMax - 1 characters.
    char* result = fgets(lpsz, static_cast<int>(nMax), m_pStream);
    if (!result && ferror(m_pStream))
    {
        clearerr(m_pStream);
        throwStreamError(m_strFileName);
    }
    return result;
}

void CStdioFile::WriteString(LPCSTR lpsz)
{
    if (fputs(lpsz, m_pStream) == EOF)
        throwStreamError(m_strFileName);
}
