/*
 * Implements CString as a thin layer over the std::string m_str, which holds ANSI text. Wide text
 * and string resources are converted on the way in by fromWide, and AllocSysString converts back
 * to UTF-16. Positions and counts are ints at the interface: GetAt, SetAt and the searches check
 * them, while the cutting and editing methods clamp them. GetBuffer hands out the storage itself,
 * so a caller that writes a shorter text there must call ReleaseBuffer to set the length again.
 */
#include <afxwin.h>

#include <CodePageText.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace {

// What the code page lacks becomes '?': a best-fit look-alike would make another text.
std::string fromWide(LPCWSTR pch, int nLength)
{
    // LoadString relies on this: a missing resource gives length 0 and so an empty string.
    if (!pch || nLength <= 0)
        return {};
    return comsupp::toAnsi(std::wstring_view(pch, static_cast<size_t>(nLength)), comsupp::BestFit::refused);
}

// A pointer value below 65536 is a resource id, not an address. Null is left out and means no
// text.
bool isResourceId(LPCSTR psz) { return psz && IS_INTRESOURCE(psz); }

// Maps an int to a position from 0 to size inclusive, which insert, erase and substr accept
// without throwing. For size 5, -3 becomes 0 and 9 becomes 5.
size_t clampIndex(int index, size_t size)
{
    if (index < 0)
        return 0;
    return std::min(static_cast<size_t>(index), size);
}

} // namespace

CString::CString() = default;
CString::CString(const CString& other) = default;
CString::CString(CString&& other) noexcept = default;
// The result of LoadString is not checked here: an id without a string leaves the object empty.
CString::CString(LPCSTR psz)
{
    // A string resource id in place of the text loads that string.
    if (isResourceId(psz))
        LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(psz)));
    else if (psz)
        m_str = psz;
}
CString::CString(LPCSTR pch, int nLength)
{
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}
CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(static_cast<size_t>(nRepeat), ch);
}
CString::CString(LPCWSTR psz) : m_str(psz ? fromWide(psz, static_cast<int>(wcslen(psz))) : std::string()) {}
CString::CString(LPCWSTR pch, int nLength) : m_str(fromWide(pch, nLength)) {}
CString::~CString() = default;

CString& CString::operator=(const CString& other) = default;
CString& CString::operator=(CString&& other) noexcept = default;
// The temporary is complete before the old text goes, so psz may point into this very string.
// Resource ids work as in the constructor.
CString& CString::operator=(LPCSTR psz)
{
    *this = CString(psz);
    return *this;
}
CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}
CString& CString::operator=(LPCWSTR psz)
{
    *this = CString(psz);
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // An index equal to the length is refused too, so the terminator cannot be reached.
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    m_str[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& other)
{
    m_str += other.m_str;
    return *this;
}
CString& CString::operator+=(LPCSTR psz)
{
    if (psz)
        m_str += psz;
    return *this;
}
CString& CString::operator+=(char ch)
{
    m_str.push_back(ch);
    return *this;
}
void CString::Append(LPCSTR psz, int nLength)
{
    if (psz && nLength > 0)
        m_str.append(psz, static_cast<size_t>(nLength));
}

// These four see the text only up to its first NUL and take a null psz as empty. Compare orders by
// byte value, Collate by the current C locale.
int CString::Compare(LPCSTR psz) const { return std::strcmp(m_str.c_str(), psz ? psz : ""); }
int CString::CompareNoCase(LPCSTR psz) const { return _stricmp(m_str.c_str(), psz ? psz : ""); }
int CString::Collate(LPCSTR psz) const { return strcoll(m_str.c_str(), psz ? psz : ""); }
int CString::CollateNoCase(LPCSTR psz) const { return _stricoll(m_str.c_str(), psz ? psz : ""); }

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }
CString CString::Mid(int nFirst, int nCount) const
{
    size_t first = clampIndex(nFirst, m_str.size());
    // Because first is at most the size, the subtraction cannot wrap. Mid(2, 10) of "hello" takes
    // min(10, 3) characters and gives "llo".
    size_t count = nCount < 0 ? 0 : std::min(static_cast<size_t>(nCount), m_str.size() - first);
    CString result;
    result.m_str = m_str.substr(first, count);
    return result;
}
CString CString::Left(int nCount) const { return Mid(0, nCount); }
CString CString::Right(int nCount) const
{
    // Clamping makes a count beyond the length return the whole string: Right(9) of "hello"
    // becomes Mid(0, 5).
    size_t count = clampIndex(nCount, m_str.size());
    return Mid(static_cast<int>(m_str.size() - count), static_cast<int>(count));
}
CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}
CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "")));
}

// iStart carries the position between calls and becomes -1 when no token is left; start it at 0.
// With ",a,,b" and "," the first call skips one comma, returns "a" and sets iStart to 3; the
// second returns "b" and sets 5, the length; the third finds nothing and sets -1. Runs of
// delimiters therefore give no empty tokens.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart > GetLength())
    {
        iStart = -1;
        return CString();
    }
    const char* tokens = pszTokens ? pszTokens : "";
    size_t begin = static_cast<size_t>(iStart);
    begin += std::strspn(m_str.c_str() + begin, tokens);
    if (begin >= m_str.size())
    {
        iStart = -1;
        return CString();
    }
    size_t length = std::strcspn(m_str.c_str() + begin, tokens);
    // Steps over the delimiter that ended the token, if there is one, so iStart stays within the
    // length.
    iStart = static_cast<int>(begin + length + (begin + length < m_str.size() ? 1 : 0));
    return Mid(static_cast<int>(begin), static_cast<int>(length));
}

CString& CString::MakeUpper()
{
    _strupr(m_str.data());
    return *this;
}
CString& CString::MakeLower()
{
    _strlwr(m_str.data());
    return *this;
}
CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    for (char& ch : m_str)
        if (ch == chOld)
        {
            ch = chNew;
            ++count;
        }
    return count;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    size_t oldLength = pszOld ? std::strlen(pszOld) : 0;
    // An empty search text would match at every position and the loop below would not end.
    if (oldLength == 0)
        return 0;
    std::string replacement = pszNew ? pszNew : "";
    int count = 0;
    // The search goes on behind the inserted text, so a replacement that contains the old text is
    // not replaced again. "a" to "aa" in "aba" gives "aabaa" and a count of 2.
    for (size_t pos = m_str.find(pszOld); pos != std::string::npos; pos = m_str.find(pszOld, pos + replacement.size()))
    {
        m_str.replace(pos, oldLength, replacement);
        ++count;
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    // std::remove moves the kept characters to the front and returns their new end; erase then
    // cuts the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    // A negative index inserts at the front, one past the end appends.
    m_str.insert(clampIndex(nIndex, m_str.size()), 1, ch);
    return GetLength();
}
int CString::Insert(int nIndex, LPCSTR psz)
{
    if (psz)
        m_str.insert(clampIndex(nIndex, m_str.size()), psz);
    return GetLength();
}
int CString::Delete(int nIndex, int nCount)
{
    size_t first = clampIndex(nIndex, m_str.size());
    // erase itself limits the count to what follows first, so a large nCount deletes to the end.
    if (nCount > 0)
        m_str.erase(first, static_cast<size_t>(nCount));
    return GetLength();
}

static const char kWhitespace[] = " \t\r\n\v\f";

// With the right end trimmed first, TrimLeft has fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimLeft(char chTarget)
{
    char set[2] = {chTarget, '\0'};
    // A NUL would make the set empty, so the string is left as it is.
    return chTarget ? TrimLeft(set) : *this;
}
CString& CString::TrimLeft(LPCSTR pszTargets)
{
    // When all characters are in the set the search returns npos, which min turns into the size,
    // and everything is erased.
    m_str.erase(0, std::min(m_str.find_first_not_of(pszTargets ? pszTargets : ""), m_str.size()));
    return *this;
}
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::TrimRight(char chTarget)
{
    char set[2] = {chTarget, '\0'};
    return chTarget ? TrimRight(set) : *this;
}
CString& CString::TrimRight(LPCSTR pszTargets)
{
    size_t last = m_str.find_last_not_of(pszTargets ? pszTargets : "");
    // For "ab  " last is 1 and erasing starts at 2. When nothing is to be kept, erasing starts at
    // 0.
    m_str.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}
int CString::Find(LPCSTR pszSub, int nStart) const
{
    // nStart may equal the length: an empty pszSub is found there, other text is not.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}
int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}
int CString::FindOneOf(LPCSTR pszCharSet) const
{
    size_t pos = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void AFX_CDECL CString::FormatRaw(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    va_list counting;
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_copy(counting, args);
    int length = _vscprintf(pszFormat, counting);
    va_end(counting);
    if (length < 0)
        AfxThrowInvalidArgException();
    // One more character for the NUL that _vsnprintf writes; the resize below cuts it off again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    _vsnprintf(text.data(), text.size(), pszFormat, args);
    text.resize(static_cast<size_t>(length));
    // The old text is replaced only now, so it may itself be an argument of the format.
    m_str = std::move(text);
}

BOOL CString::LoadString(UINT nID)
{
    Empty();
    HINSTANCE module = AfxFindStringResourceHandle(nID);
    if (!module)
        return FALSE;
    LPCWSTR text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text need not end in a NUL, so the length must go along.
    int length = LoadStringW(module, nID, reinterpret_cast<LPWSTR>(&text), 0);
    m_str = fromWide(text, length);
    // A string that exists but is empty also returns FALSE.
    return !m_str.empty();
}

BSTR CString::AllocSysString() const
{
    // The first call only measures. The explicit length leaves out the terminator, which
    // SysAllocStringLen adds itself.
    int length = MultiByteToWideChar(CP_ACP, 0, m_str.data(), GetLength(), nullptr, 0);
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!result)
        AfxThrowMemoryException();
    MultiByteToWideChar(CP_ACP, 0, m_str.data(), GetLength(), result, length);
    return result;
}

BSTR CString::SetSysString(BSTR* pbstr) const
{
    // Allocation comes first, so if it throws, *pbstr still holds its old string.
    BSTR fresh = AllocSysString();
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return fresh;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // Only grows the string, padding with NULs. Until ReleaseBuffer the length counts that padding
    // too.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first NUL. After GetBuffer(260) and writing "abc", the
    // string shrinks from 260 to 3.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
    // The minimum keeps this from growing the string past the buffer handed out.
    m_str.resize(std::min(static_cast<size_t>(nNewLength), m_str.size()));
}

CString AFXAPI operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString AFXAPI operator+(const CString& a, LPCSTR b) { CString r(a); r += b; return r; }
CString AFXAPI operator+(LPCSTR a, const CString& b) { CString r(a); r += b; return r; }
CString AFXAPI operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString AFXAPI operator+(char a, const CString& b) { CString r(a); r += b; return r; }
