#pragma once

#include <afx/File.h>
#include <map>
#include <vector>

// Archive failures: a refused or malformed stream, or an operation in the wrong mode.
class AFX_API CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] AFX_API void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);

// A binary archive over a file: numbers little-endian, strings with a length prefix, objects
// with their class (new-class tag 0xFFFF, schema, name) or a back-reference to a class or an
// object met before. Loading makes only serializable classes of the requested kind, checks
// every count and length against the bytes left and throws CArchiveException* on bad data.
class AFX_API CArchive
{
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Store: writes the buffer out. Close flushes and detaches; Abort detaches only.
    void Flush();
    void Close();
    void Abort();

    // Reads up to nMax bytes; fewer only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Bytes left to read: the buffer's and the file's.
    ULONGLONG GetBytesLeft() const;

    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    void WriteString(LPCSTR lpsz);
    void WriteObject(const CObject* pOb);
    // The next object, of pClassRequested or a class derived from it (CObject when null).
    CObject* ReadObject(const CRuntimeClass* pClassRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    // The schema of the object being read (once per object), or (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    CArchive& operator<<(BYTE by) { return writeValue(by); }
    CArchive& operator<<(WORD w) { return writeValue(w); }
    CArchive& operator<<(LONG l) { return writeValue(l); }
    CArchive& operator<<(DWORD dw) { return writeValue(dw); }
    CArchive& operator<<(int i) { return writeValue(static_cast<LONG>(i)); }
    CArchive& operator<<(UINT u) { return writeValue(static_cast<DWORD>(u)); }
    CArchive& operator<<(short w) { return writeValue(w); }
    CArchive& operator<<(char ch) { return writeValue(ch); }
    CArchive& operator<<(bool b) { return writeValue(static_cast<BYTE>(b ? 1 : 0)); }
    CArchive& operator<<(float f) { return writeValue(f); }
    CArchive& operator<<(double d) { return writeValue(d); }
    CArchive& operator<<(LONGLONG n) { return writeValue(n); }
    CArchive& operator<<(ULONGLONG n) { return writeValue(n); }
    CArchive& operator<<(const CString& str);
    CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }

    CArchive& operator>>(BYTE& by) { return readValue(by); }
    CArchive& operator>>(WORD& w) { return readValue(w); }
    CArchive& operator>>(LONG& l) { return readValue(l); }
    CArchive& operator>>(DWORD& dw) { return readValue(dw); }
    CArchive& operator>>(int& i) { return readValue(i); }
    CArchive& operator>>(UINT& u) { return readValue(u); }
    CArchive& operator>>(short& w) { return readValue(w); }
    CArchive& operator>>(char& ch) { return readValue(ch); }
    CArchive& operator>>(bool& b);
    CArchive& operator>>(float& f) { return readValue(f); }
    CArchive& operator>>(double& d) { return readValue(d); }
    CArchive& operator>>(LONGLONG& n) { return readValue(n); }
    CArchive& operator>>(ULONGLONG& n) { return readValue(n); }
    CArchive& operator>>(CString& str);
    CArchive& operator>>(CObject*& pOb) { pOb = ReadObject(nullptr); return *this; }

    CDocument* m_pDocument;

private:
    template <class T>
    CArchive& writeValue(const T& value)
    {
        Write(&value, sizeof(T));
        return *this;
    }
    template <class T>
    CArchive& readValue(T& value)
    {
        readExactly(&value, sizeof(T));
        return *this;
    }
    void readExactly(void* lpBuf, UINT nCount);
    void fillBuffer();
    void requireLoading() const;
    void requireStoring() const;
    // Throws endOfFile unless nBytes are left.
    void requireBytes(ULONGLONG nBytes) const;
    void writeTag(DWORD index, bool isClass);
    CRuntimeClass* readNewClass(UINT* pSchema);
    [[noreturn]] void fail(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buffer;
    size_t m_bufferPos;   // load: next byte to hand out
    size_t m_bufferEnd;   // load: end of the bytes read; store: bytes waiting
    UINT m_nObjectSchema;
    int m_depth;
    // Store: index of each class and object written. Load: what each index stands for.
    std::map<const void*, DWORD> m_storeMap;
    struct LoadEntry
    {
        CRuntimeClass* pClass;   // a class entry, or null
        CObject* pObject;        // an object entry, or null
        UINT schema;             // a class entry: the schema read with it
    };
    std::vector<LoadEntry> m_loadMap;
};
