/*
 * Lets code written for CFile work on an OLE IStream. The object takes over the reference it is
 * given, without an AddRef, and releases it on Close, Abort or destruction unless Detach hands it
 * back first. Failing stream calls become file exceptions that carry the HRESULT, and reading,
 * writing or seeking with no stream attached throws invalidFile.
 */
#include <afx.h>
#include <afx/OleStreamFile.h>

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

namespace {

void throwIfFailed(HRESULT hr)
{
    if (FAILED(hr))
        AfxThrowFileException(CFileException::genericException, hr);
}

}  // namespace

COleStreamFile::COleStreamFile(IStream* pStream) : m_lpStream(pStream) {}

COleStreamFile::~COleStreamFile()
{
    Abort();
}

IStream* COleStreamFile::requireStream() const
{
    if (!m_lpStream)
        AfxThrowFileException(CFileException::invalidFile);
    return m_lpStream;
}

void COleStreamFile::Attach(IStream* pStream)
{
    // A second stream is refused, because overwriting the pointer would lose the reference already
    // held.
    if (m_lpStream)
        AfxThrowInvalidArgException();
    m_lpStream = pStream;
}

IStream* COleStreamFile::Detach()
{
    IStream* pStream = m_lpStream;
    m_lpStream = nullptr;
    return pStream;
}

BOOL COleStreamFile::CreateMemoryStream(CFileException* pError)
{
    IStream* pStream = nullptr;
    // An attached stream fails with E_UNEXPECTED and takes the same error path as a failed
    // creation. TRUE makes the new stream free its memory on its last release.
    HRESULT hr = m_lpStream ? E_UNEXPECTED : CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    if (FAILED(hr))
    {
        if (pError)
        {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = hr;
        }
        return FALSE;
    }
    m_lpStream = pStream;
    return TRUE;
}

// There is no path to open, so this reports E_NOTIMPL; a stream comes from the constructor, Attach
// or CreateMemoryStream.
BOOL COleStreamFile::Open(LPCSTR, UINT, CFileException* pError)
{
    if (pError)
    {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = E_NOTIMPL;
    }
    return FALSE;
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount)
{
    ULONG read = 0;
    HRESULT hr = requireStream()->Read(lpBuf, nCount, &read);
    // S_FALSE is not a failure code, so a read that meets the end returns the smaller count and
    // does not throw.
    throwIfFailed(hr);
    return read;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount)
{
    ULONG written = 0;
    throwIfFailed(requireStream()->Write(lpBuf, nCount, &written));
    // A stream may report success and still take fewer bytes, so the count is checked as well.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull);
}

ULONGLONG COleStreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER move;
    move.QuadPart = lOff;
    ULARGE_INTEGER position{};
    // Any nFrom other than current or end is treated as an offset from the beginning.
    DWORD origin = nFrom == CFile::current ? STREAM_SEEK_CUR : nFrom == CFile::end ? STREAM_SEEK_END : STREAM_SEEK_SET;
    throwIfFailed(requireStream()->Seek(move, origin, &position));
    return position.QuadPart;
}

ULONGLONG COleStreamFile::GetLength() const
{
    STATSTG stat{};
    // STATFLAG_NONAME leaves the name out, which would otherwise be allocated and have to be freed
    // here.
    throwIfFailed(requireStream()->Stat(&stat, STATFLAG_NONAME));
    return stat.cbSize.QuadPart;
}

void COleStreamFile::SetLength(ULONGLONG dwNewLen)
{
    ULARGE_INTEGER size;
    size.QuadPart = dwNewLen;
    throwIfFailed(requireStream()->SetSize(size));
}

ULONGLONG COleStreamFile::GetPosition() const
{
    LARGE_INTEGER none{};
    ULARGE_INTEGER position{};
    // A move of zero bytes from the current position changes nothing and returns where the stream
    // stands.
    throwIfFailed(requireStream()->Seek(none, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

void COleStreamFile::Flush()
{
    // Memory streams hold nothing back; a stream of a storage commits.
    HRESULT hr = requireStream()->Commit(STGC_DEFAULT);
    if (hr != E_NOTIMPL)
        throwIfFailed(hr);
}

void COleStreamFile::Close()
{
    Abort();
}

void COleStreamFile::Abort()
{
    if (m_lpStream)
        m_lpStream->Release();
    // Clearing the pointer makes a repeated call do nothing, as when the destructor runs after
    // Close.
    m_lpStream = nullptr;
}
