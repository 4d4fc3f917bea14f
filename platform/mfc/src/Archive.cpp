/*
 * Stores and loads values, strings and object graphs through a buffer in front of a CFile. Classes
 * and objects share one sequence of indexes, given out in the order they first appear; a later
 * appearance is written as a tag holding the index. Loading repeats the same numbering, so both
 * sides must add entries at the same points. While storing, m_bufferEnd counts the bytes waiting
 * to be written; while loading, the bytes from m_bufferPos to m_bufferEnd are still unread.
 * Failures leave as thrown exceptions, and Close ends the archive's use of the file.
 */
#include <afx.h>

#include <algorithm>
#include <cstring>

namespace {

// The tags share one 16-bit space: 0 is the null object, 0xFFFF announces a new class, the top bit
// marks a known class, and 0x7FFF says that a 32-bit index follows.
const WORD kNullTag = 0;
const WORD kNewClassTag = 0xFFFF;
const WORD kClassTag = 0x8000;
const WORD kBigObjectTag = 0x7FFF;
const DWORD kBigClassTag = 0x80000000;
// Keeps indexes clear of bit 31, which marks a class in the 32-bit form.
const DWORD kMaxMapCount = 0x3FFFFFFE;
// Stands where a string's 16-bit length would be, so lengths from 0xFFFE up need the 32-bit form.
const WORD kUnicodeStringMark = 0xFFFE;
// Longest class name read; the names of serializable classes are far shorter.
const WORD kMaxClassNameLength = 64;
// Objects read inside objects: data that nests deeper is refused before the stack runs out.
const int kMaxObjectDepth = 256;

}  // namespace

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName ? lpszArchiveName : "")
{
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Indexed by m_cause, so the order of the texts must follow the values of the cause constants.
    static const char* const kTexts[] = {
        "No error occurred with the archive.",
        "An unexpected error occurred with the archive.",
        "The archive is read-only: it cannot be written.",
        "The end of the archive was reached unexpectedly.",
        "The archive is write-only: it cannot be read.",
        "The archive holds an invalid object or class reference.",
        "The archive holds an object of an unexpected or unknown class.",
        "The archive holds an object of an unsupported schema.",
    };
    if (pnHelpContext)
        *pnHelpContext = 0;
    // A cause outside the table, such as -1 or 8, gets the text of genericException.
    int cause = (m_cause >= 0 && m_cause < static_cast<int>(std::size(kTexts))) ? m_cause : genericException;
    return copyMessage(kTexts[cause], lpszError, nMaxError);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
    // Thrown as a pointer to a heap object: whoever catches it and does not rethrow must call
    // Delete.
    throw new CArchiveException(cause, lpszArchiveName);
}

CObject* AFXAPI AfxReadArchiveObject(CArchive& ar, const CRuntimeClass* pClassRequested)
{
    return ar.ReadObject(pClassRequested);
}

// The caller's buffer is ignored; the archive allocates its own, of at least 128 bytes even for a
// zero or negative size. The file stays the caller's and must outlive the archive or its Close.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* /*lpBuf*/)
    : m_pDocument(nullptr), m_pFile(pFile), m_nMode(nMode),
      m_buffer(static_cast<size_t>(std::max(nBufSize, 128))), m_bufferPos(0), m_bufferEnd(0),
      m_nObjectSchema(static_cast<UINT>(-1)), m_depth(0)
{
    if (!pFile)
        AfxThrowInvalidArgException();
    // Takes up index 0 so that the first class or object read gets index 1, as in the store map,
    // where an index is size() + 1.
    if (IsLoading())
        m_loadMap.push_back({nullptr, nullptr, 0});  // index 0: the null object
}

CArchive::~CArchive()
{
    if (!m_pFile)
        return;
    // Only a storing archive flushes here. A loading one leaves the file after the bytes read
    // ahead unless Close or Flush was called first.
    if (IsStoring() && !(m_nMode & bNoFlushOnDelete))
    {
        try
        {
            Flush();
        }
        catch (CException* e)
        {
            // An exception leaving a destructor would end the process, so a failed write goes
            // unreported here; call Close to learn of it.
            e->Delete();
        }
    }
    m_pFile = nullptr;
}

// Does not return. Callers rely on that and go on to use the values they have just checked.
void CArchive::fail(int cause) const
{
    AfxThrowArchiveException(cause, m_pFile ? static_cast<LPCSTR>(m_pFile->GetFilePath()) : nullptr);
}

// A closed or aborted archive gives genericException; a storing one gives writeOnly, the cause
// that names what the archive is rather than what was tried.
void CArchive::requireLoading() const
{
    if (!m_pFile)
        fail(CArchiveException::genericException);
    if (!IsLoading())
        fail(CArchiveException::writeOnly);
}

void CArchive::requireStoring() const
{
    if (!m_pFile)
        fail(CArchiveException::genericException);
    if (!IsStoring())
        fail(CArchiveException::readOnly);
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring())
    {
        if (m_bufferEnd)
            m_pFile->Write(m_buffer.data(), static_cast<UINT>(m_bufferEnd));
        m_bufferEnd = 0;
        m_pFile->Flush();
    }
    else if (m_bufferEnd > m_bufferPos)
    {
        // Hands the bytes read ahead back to the file.
        m_pFile->Seek(-static_cast<LONGLONG>(m_bufferEnd - m_bufferPos), CFile::current);
        m_bufferPos = m_bufferEnd = 0;
    }
}

// Detaches from the file without closing it. A write error leaves through Flush, before the
// pointer is cleared.
void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

// Drops buffered bytes unwritten and leaves the file position as it is; the destructor then finds
// no file and does nothing.
void CArchive::Abort()
{
    m_pFile = nullptr;
}

void CArchive::fillBuffer()
{
    m_bufferPos = 0;
    m_bufferEnd = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
}

// Returns fewer bytes than asked for at the end of the file; readExactly turns that into an
// exception.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    requireLoading();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax)
    {
        if (m_bufferPos == m_bufferEnd)
        {
            UINT rest = nMax - done;
            // A remainder at least as large as the buffer goes straight to the caller's memory.
            // With a 4096-byte buffer holding 100 bytes, a read of 10000 copies 100 and reads 9900
            // directly.
            if (rest >= m_buffer.size())
            {
                UINT got = m_pFile->Read(out + done, rest);
                done += got;
                break;
            }
            fillBuffer();
            if (m_bufferEnd == 0)
                break;
        }
        size_t n = std::min<size_t>(nMax - done, m_bufferEnd - m_bufferPos);
        std::memcpy(out + done, m_buffer.data() + m_bufferPos, n);
        m_bufferPos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::readExactly(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    requireStoring();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    while (nMax)
    {
        // A full buffer is written only when more data comes. Starting empty with 128 bytes, a
        // write of 300 sends two blocks of 128 and keeps 44 for the next Write or Flush.
        if (m_bufferEnd == m_buffer.size())
        {
            m_pFile->Write(m_buffer.data(), static_cast<UINT>(m_bufferEnd));
            m_bufferEnd = 0;
        }
        size_t n = std::min<size_t>(nMax, m_buffer.size() - m_bufferEnd);
        std::memcpy(m_buffer.data() + m_bufferEnd, in, n);
        m_bufferEnd += n;
        in += n;
        nMax -= static_cast<UINT>(n);
    }
}

ULONGLONG CArchive::GetBytesLeft() const
{
    requireLoading();
    ULONGLONG length = m_pFile->GetLength();
    ULONGLONG position = m_pFile->GetPosition();
    // Bytes read ahead count as left although the file has passed them. The comparison keeps the
    // unsigned subtraction from wrapping when the position lies beyond the end.
    return (m_bufferEnd - m_bufferPos) + (length > position ? length - position : 0);
}

// Lets a length taken from the data be checked before memory is allocated for it.
void CArchive::requireBytes(ULONGLONG nBytes) const
{
    if (nBytes > GetBytesLeft())
        fail(CArchiveException::endOfFile);
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by;
    readValue(by);
    // Goes through a BYTE because a bool must not hold a bit pattern other than 0 or 1.
    b = by != 0;
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // The largest value of each width is the escape to the next one: 65534 takes one word, while
    // 65535 is written as 0xFFFF followed by the double word 0x0000FFFF.
    if (dwCount < 0xFFFF)
    {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF)
    {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF) << static_cast<ULONGLONG>(dwCount);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw;
    *this >> dw;
    if (dw != 0xFFFFFFFF)
        return dw;
    ULONGLONG q;
    *this >> q;
    return static_cast<DWORD_PTR>(q);
}

// Writes neither length nor terminator, so operator>> for CString cannot read the text back. A
// null pointer writes nothing.
void CArchive::WriteString(LPCSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

namespace {

// The length prefix of a string: one byte below 255, then 0xFF and a word below 0xFFFE, then
// 0xFF, 0xFFFF and a double word (0xFFFFFFFF and a quad word beyond).
void writeStringLength(CArchive& ar, ULONGLONG length)
{
    // Length 254 takes one byte, 255 becomes 0xFF and the word 0x00FF, and 65534 already needs the
    // double word because its word value is the 16-bit string mark.
    if (length < 0xFF)
    {
        ar << static_cast<BYTE>(length);
        return;
    }
    ar << static_cast<BYTE>(0xFF);
    if (length < kUnicodeStringMark)
    {
        ar << static_cast<WORD>(length);
        return;
    }
    ar << static_cast<WORD>(0xFFFF);
    if (length < 0xFFFFFFFF)
    {
        ar << static_cast<DWORD>(length);
        return;
    }
    ar << static_cast<DWORD>(0xFFFFFFFF) << length;
}

// The length of a string in characters; wide is set by the mark of a 16-bit string.
ULONGLONG readStringLength(CArchive& ar, bool& wide)
{
    wide = false;
    for (;;)
    {
        BYTE b;
        ar >> b;
        if (b < 0xFF)
            return b;
        WORD w;
        ar >> w;
        if (w == kUnicodeStringMark)
        {
            // After the mark the length starts afresh from its byte form: 0xFF, 0xFFFE, 0x03 is a
            // 16-bit string of three characters. A second mark is refused, so the loop runs at
            // most twice.
            if (wide)
                AfxThrowArchiveException(CArchiveException::genericException);
            wide = true;
            continue;
        }
        if (w < 0xFFFF)
            return w;
        DWORD dw;
        ar >> dw;
        if (dw < 0xFFFFFFFF)
            return dw;
        ULONGLONG q;
        ar >> q;
        return q;
    }
}

}  // namespace

CArchive& CArchive::operator<<(const CString& str)
{
    // Uses the stored length rather than a terminator, so embedded null characters survive the
    // round trip.
    writeStringLength(*this, static_cast<ULONGLONG>(str.GetLength()));
    Write(static_cast<LPCSTR>(str), static_cast<UINT>(str.GetLength()));
    return *this;
}

CArchive& CArchive::operator>>(CString& str)
{
    requireLoading();
    bool wide = false;
    ULONGLONG length = readStringLength(*this, wide);
    ULONGLONG bytes = wide ? length * 2 : length;
    // Doubling a huge quad word can wrap to a small number, so length is tested as well as bytes.
    // The bound is the largest int, the type of the string's length.
    if (length > 0x7FFFFFFF || bytes > 0x7FFFFFFF)
        fail(CArchiveException::endOfFile);
    requireBytes(bytes);
    if (!wide)
    {
        CString text;
        int n = static_cast<int>(length);
        readExactly(text.GetBufferSetLength(n), static_cast<UINT>(n));
        text.ReleaseBuffer(n);
        // Assigned only after the whole text has been read, so a failed read leaves the caller's
        // string unchanged.
        str = text;
        return *this;
    }
    if (length == 0)
    {
        str.Empty();
        return *this;
    }
    std::vector<WCHAR> chars(static_cast<size_t>(length));
    readExactly(chars.data(), static_cast<UINT>(bytes));
    str = CString(chars.data(), static_cast<int>(chars.size()));
    return *this;
}

void CArchive::writeTag(DWORD index, bool isClass)
{
    // Index 0x7FFF cannot use the short form: as an object it would equal the escape, and as a
    // class 0x8000 | 0x7FFF would equal the new-class tag. Class 5 is written as 0x8005, class
    // 0x7FFF as 0x7FFF and then 0x80007FFF.
    if (index < kBigObjectTag)
    {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
        return;
    }
    *this << kBigObjectTag << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    requireStoring();
    // Schema 0xFFFF marks a class that was not declared serializable.
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
        fail(CArchiveException::badClass);
    auto known = m_storeMap.find(pClassRef);
    if (known != m_storeMap.end())
    {
        writeTag(known->second, true);
        return;
    }
    size_t nameLength = std::strlen(pClassRef->m_lpszClassName);
    if (nameLength >= 0xFFFF || m_storeMap.size() >= kMaxMapCount)
        fail(CArchiveException::badClass);
    *this << kNewClassTag << static_cast<WORD>(pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA)
          << static_cast<WORD>(nameLength);
    Write(pClassRef->m_lpszClassName, static_cast<UINT>(nameLength));
    // The first class gets index 1 and its object 2. A second object of that class is written as
    // tag 0x8001 and gets 3.
    DWORD index = static_cast<DWORD>(m_storeMap.size() + 1);
    m_storeMap.emplace(pClassRef, index);
}

void CArchive::WriteObject(const CObject* pOb)
{
    requireStoring();
    if (!pOb)
    {
        *this << kNullTag;
        return;
    }
    // Objects are known by address, so one that is stored must not be freed while the archive is
    // in use, or another at the same address would be taken for it.
    auto known = m_storeMap.find(pOb);
    if (known != m_storeMap.end())
    {
        writeTag(known->second, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    if (m_storeMap.size() >= kMaxMapCount)
        fail(CArchiveException::badIndex);
    DWORD index = static_cast<DWORD>(m_storeMap.size() + 1);
    // Entered before Serialize, so an object that leads back to itself is written as a reference
    // instead of recursing without end.
    m_storeMap.emplace(pOb, index);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::readNewClass(UINT* pSchema)
{
    WORD schema, nameLength;
    *this >> schema >> nameLength;
    if (nameLength == 0 || nameLength > kMaxClassNameLength)
        fail(CArchiveException::badClass);
    char name[kMaxClassNameLength + 1];
    readExactly(name, nameLength);
    name[nameLength] = '\0';
    // Refuses a name with a null character inside, which would be looked up by its first part
    // only.
    if (std::strlen(name) != nameLength)
        fail(CArchiveException::badClass);
    CRuntimeClass* pClass = CRuntimeClass::FromName(name);
    if (!pClass || pClass->m_wSchema == 0xFFFF || !pClass->m_pfnCreateObject)
        fail(CArchiveException::badClass);
    // A versionable class accepts any stored schema and can ask for it with GetObjectSchema; other
    // classes need an exact match.
    if (!(pClass->m_wSchema & VERSIONABLE_SCHEMA) && (pClass->m_wSchema & 0xFFFF) != schema)
        fail(CArchiveException::badSchema);
    if (m_loadMap.size() >= kMaxMapCount)
        fail(CArchiveException::badIndex);
    m_loadMap.push_back({pClass, nullptr, schema});
    *pSchema = schema;
    return pClass;
}

// Returns the class, or null with the index in *pObTag when the data holds an object reference
// instead; the null object arrives as index 0.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    requireLoading();
    WORD tag;
    *this >> tag;
    DWORD classIndex = 0;
    UINT schema = 0;
    CRuntimeClass* pClass = nullptr;
    // Tested first because 0xFFFF also has the class bit set and would otherwise pass for class
    // 0x7FFF.
    if (tag == kNewClassTag)
    {
        pClass = readNewClass(&schema);
    }
    else
    {
        DWORD reference = tag;
        bool isClass = (tag & kClassTag) != 0;
        if (tag == kBigObjectTag)
        {
            *this >> reference;
            isClass = (reference & kBigClassTag) != 0;
            reference &= ~kBigClassTag;
        }
        else
        {
            reference &= ~static_cast<DWORD>(kClassTag);
        }
        if (!isClass)
        {
            // A caller that passes no pObTag accepts only a class.
            if (!pObTag)
                fail(CArchiveException::badClass);
            *pObTag = reference;
            return nullptr;
        }
        classIndex = reference;
        // The index must name a class entry; object entries share the table but have a null
        // pClass.
        if (classIndex == 0 || classIndex >= m_loadMap.size() || !m_loadMap[classIndex].pClass)
            fail(CArchiveException::badIndex);
        pClass = m_loadMap[classIndex].pClass;
        schema = m_loadMap[classIndex].schema;
    }
    // Checked before ReadObject creates anything, so data of the wrong class never gets an object
    // built for it.
    if (pClassRefRequested && !pClass->IsDerivedFrom(pClassRefRequested))
        fail(CArchiveException::badClass);
    if (pSchema)
        *pSchema = schema;
    return pClass;
}

UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    // The schema can be taken once; a second call returns -1. Serialize should ask before it reads
    // inner objects, because a nested ReadObject overwrites and then clears the value.
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

// A new object belongs to the caller, but a later reference returns the same pointer again, so the
// result is not always a separate object to delete.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRequested)
{
    requireLoading();
    const CRuntimeClass* wanted = pClassRequested ? pClassRequested : RUNTIME_CLASS(CObject);
    if (m_depth >= kMaxObjectDepth)
        fail(CArchiveException::genericException);
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* pClass = ReadClass(wanted, &schema, &objectTag);
    if (!pClass)
    {
        if (objectTag == 0)
            return nullptr;
        if (objectTag >= m_loadMap.size() || !m_loadMap[objectTag].pObject)
            fail(CArchiveException::badIndex);
        CObject* pOb = m_loadMap[objectTag].pObject;
        // The same object may be referred to from places that expect different classes, so each
        // reference is checked again.
        if (!pOb->IsKindOf(wanted))
            fail(CArchiveException::badClass);
        return pOb;
    }
    CObject* pOb = pClass->CreateObject();
    if (!pOb)
        AfxThrowMemoryException();
    // Kept as an index because reading inner objects adds entries to the table. The object is
    // entered before Serialize, as when storing, so references back to it resolve and the
    // numbering stays in step.
    size_t index = m_loadMap.size();
    m_loadMap.push_back({nullptr, pOb, 0});
    ++m_depth;
    try
    {
        m_nObjectSchema = schema;
        pOb->Serialize(*this);
    }
    catch (...)
    {
        --m_depth;
        // Clears the entry before the object is deleted, so a later reference to it fails with
        // badIndex instead of returning a dangling pointer.
        m_loadMap[index].pObject = nullptr;
        delete pOb;
        throw;
    }
    --m_depth;
    m_nObjectSchema = static_cast<UINT>(-1);
    return pOb;
}
