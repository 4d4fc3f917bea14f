#pragma once

#include <afx/File.h>

// A file over an IStream (a memory stream on an HGLOBAL, or one handed over by OLE). Failures
// throw CFileException* whose m_lOsError is the stream's HRESULT.
class AFX_API COleStreamFile : public CFile
{
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Takes over the caller's reference to pStream (may be null).
    explicit COleStreamFile(IStream* pStream = nullptr);
    ~COleStreamFile() override;

    // Takes over the caller's reference; the file must have no stream.
    void Attach(IStream* pStream);
    // Hands the stream's reference back to the caller.
    IStream* Detach();
    IStream* GetStream() const { return m_lpStream; }

    // A new stream on a movable global memory block that the stream frees.
    BOOL CreateMemoryStream(CFileException* pError = nullptr);

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

private:
    IStream* requireStream() const;

    IStream* m_lpStream;
};
