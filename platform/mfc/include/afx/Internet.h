#pragma once

#include <afx/File.h>
#include <afx/InternetException.h>
#include <vector>
#include <wininet.h>

class CInternetFile;

// A WinInet session. Failures of the session and of OpenURL throw CInternetException*; the
// session's handle is closed by Close and by the destructor.
class AFX_API CInternetSession : public CObject
{
    DECLARE_DYNAMIC(CInternetSession)
public:
    // A null agent takes the application's name.
    explicit CInternetSession(LPCSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCSTR pstrProxyName = nullptr,
                              LPCSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    ~CInternetSession() override;
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
    BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;

    // The address opened with InternetOpenUrl: a CHttpFile for http and https, else a
    // CInternetFile; the caller deletes it. An HTTP error status still gives the file (the
    // server's page); QueryInfoStatusCode tells the status.
    virtual CInternetFile* OpenURL(LPCSTR pstrURL, DWORD_PTR dwContext = 1, DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII,
                                   LPCSTR pstrHeaders = nullptr, DWORD dwHeadersLength = 0);
    virtual void Close();

    DWORD_PTR GetContext() const { return m_dwContext; }
    operator HINTERNET() const { return m_hSession; }

protected:
    DWORD_PTR m_dwContext;
    HINTERNET m_hSession;
};

// A file read from an internet handle. What was read is kept, so Seek works in both directions
// (WinInet cannot move in a download): seeking to the end reads the rest, which gives the length.
// Writing is not supported.
class AFX_API CInternetFile : public CStdioFile
{
    DECLARE_DYNAMIC(CInternetFile)
public:
    // Takes the handle (closed by Close and the destructor).
    CInternetFile(HINTERNET hFile, LPCSTR pstrURL, DWORD_PTR dwContext);
    ~CInternetFile() override;

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    ULONGLONG GetPosition() const override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    BOOL ReadString(CString& rString) override;
    LPSTR ReadString(LPSTR lpsz, UINT nMax) override;

    CString GetFileURL() const { return m_strFileName; }
    operator HINTERNET() const { return m_hInternetFile; }

protected:
    // Reads from the handle until at least `size` bytes are kept or the download ends.
    void fillTo(ULONGLONG size);
    void fillAll();
    int nextByte();

    HINTERNET m_hInternetFile;
    DWORD_PTR m_dwContext;
    std::vector<char> m_received;
    size_t m_position;
    bool m_bEnded;
};

// A file of an HTTP request.
class AFX_API CHttpFile : public CInternetFile
{
    DECLARE_DYNAMIC(CHttpFile)
public:
    using CInternetFile::CInternetFile;

    BOOL QueryInfo(DWORD dwInfoLevel, CString& str) const;
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;
};
