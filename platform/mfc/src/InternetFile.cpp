/*
 * Gives file-like reading and seeking over a WinInet download, which itself arrives only forwards.
 * Bytes are gathered in m_received as far as a call needs them and are kept until Close, so going
 * back needs no second request. Every read goes through fillTo, and m_position indexes into
 * m_received. Writing is not supported and throws.
 */
#include <afxinet.h>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

CInternetFile::CInternetFile(HINTERNET hFile, LPCSTR pstrURL, DWORD_PTR dwContext)
    : m_hInternetFile(hFile), m_dwContext(dwContext), m_position(0), m_bEnded(false)
{
    m_strFileName = pstrURL;
}

CInternetFile::~CInternetFile()
{
    Abort();
}

// Downloads until at least size bytes are held or the data ends; it may fetch more, since it asks
// for up to 4096 at a time. A missing handle is an error only while the end has not been reached.
void CInternetFile::fillTo(ULONGLONG size)
{
    if (!m_hInternetFile && !m_bEnded)
        AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    char chunk[4096];
    while (!m_bEnded && m_received.size() < size)
    {
        DWORD read = 0;
        if (!InternetReadFile(m_hInternetFile, chunk, sizeof(chunk), &read))
            AfxThrowInternetException(m_dwContext);
        // A successful read of zero bytes is WinInet's sign for the end of the data.
        if (read == 0)
            m_bEnded = true;
        m_received.insert(m_received.end(), chunk, chunk + read);
    }
}

void CInternetFile::fillAll()
{
    fillTo(~0ULL);
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
    fillTo(m_position + nCount);
    // Cuts the count to what is there: with 10 bytes received in all and the position at 8, a
    // request for 5 returns 2.
    size_t count = std::min<size_t>(nCount, m_received.size() - std::min(m_position, m_received.size()));
    if (count)
        memcpy(lpBuf, m_received.data() + m_position, count);
    m_position += count;
    return static_cast<UINT>(count);
}

void CInternetFile::Write(const void*, UINT)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CInternetFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = 0;
    switch (nFrom)
    {
    case begin: break;
    case current: base = static_cast<LONGLONG>(m_position); break;
    case end:
        // The end is known only once everything has been downloaded, so this seek blocks until
        // then. With 60 bytes in all, an offset of -4 from the end gives 56.
        fillAll();
        base = static_cast<LONGLONG>(m_received.size());
        break;
    default: AfxThrowInvalidArgException();
    }
    LONGLONG target = base + lOff;
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    fillTo(static_cast<ULONGLONG>(target));
    // Beyond the end of the download the position stops at the end.
    m_position = std::min(static_cast<size_t>(target), m_received.size());
    return m_position;
}

ULONGLONG CInternetFile::GetLength() const
{
    // The length comes from the received bytes, not from a header, so asking for it downloads the
    // rest.
    const_cast<CInternetFile*>(this)->fillAll();
    return m_received.size();
}

ULONGLONG CInternetFile::GetPosition() const
{
    return m_position;
}

int CInternetFile::nextByte()
{
    fillTo(m_position + 1);
    if (m_position >= m_received.size())
        return -1;
    // The cast keeps bytes from 0x80 up positive, so that none of them is taken for the -1 that
    // marks the end.
    return static_cast<unsigned char>(m_received[m_position++]);
}

// FALSE means no byte was left. An empty line gives TRUE with an empty string, and a last line
// without a newline is still returned. Carriage returns are dropped.
BOOL CInternetFile::ReadString(CString& rString)
{
    rString.Empty();
    int c = nextByte();
    if (c < 0)
        return FALSE;
    for (; c >= 0 && c != '\n'; c = nextByte())
        if (c != '\r')
            rString += static_cast<char>(c);
    return TRUE;
}

LPSTR CInternetFile::ReadString(LPSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return nullptr;
    UINT count = 0;
    int c = 0;
    // Room is kept for the terminator: nMax of 4 on "abcdef" stores "abc". Unlike the CString
    // form, this one keeps the newline.
    while (count + 1 < nMax && c != '\n' && (c = nextByte()) >= 0)
        lpsz[count++] = static_cast<char>(c);
    lpsz[count] = '\0';
    return count == 0 ? nullptr : lpsz;
}

void CInternetFile::Close()
{
    if (m_hInternetFile)
    {
        InternetCloseHandle(m_hInternetFile);
        m_hInternetFile = nullptr;
    }
    m_received.clear();
    m_position = 0;
    // Marking the data as ended makes later reads return nothing instead of throwing for the
    // missing handle.
    m_bEnded = true;
}

void CInternetFile::Abort()
{
    Close();
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str) const
{
    char buffer[1024];
    DWORD size = sizeof(buffer);
    str.Empty();
    if (!HttpQueryInfoA(m_hInternetFile, dwInfoLevel, buffer, &size, nullptr))
        return FALSE;
    str = CString(buffer, static_cast<int>(size));
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
    DWORD size = sizeof(dwStatusCode);
    return HttpQueryInfoA(m_hInternetFile, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &size, nullptr);
}
