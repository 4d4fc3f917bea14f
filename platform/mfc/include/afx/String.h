/*
 * Wraps a std::string in a class that converts to and from C text, so objects pass where an LPCSTR
 * is expected. Format and AppendFormat send their arguments through afx_detail::formatArg before
 * the variadic FormatRaw, which is what lets a CString stand for a %s argument. Resource text
 * enters through LoadString, and the comparison operators at the end rest on Compare alone.
 * Pointers given out by GetString or the LPCSTR conversion lead into m_str and may lapse when the
 * string changes or dies.
 */
#pragma once

#include <afx/AfxApi.h>
#include <string>

class CString;

namespace afx_detail {
// Format arguments pass through unchanged, except a CString, which passes its text.
template <class T>
inline const T& formatArg(const T& value) { return value; }
// Declared ahead of the class because Format names it with afx_detail::, and a qualified name in a
// template is looked up where the template is written. Without this line a CString would match the
// general overload and go into the variadic call as an object. The body waits until CString is
// complete.
inline LPCSTR formatArg(const CString& value);
} // namespace afx_detail

// 8-bit string. Wide text converts through the ANSI code page; LoadString looks in the current
// resource module first, then along the module state's chain of libraries.
class AFX_API CString
{
public:
    CString();
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(char ch, int nRepeat = 1);
    CString(LPCWSTR psz);
    CString(LPCWSTR pch, int nLength);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator=(LPCWSTR psz);

    // Counts embedded nul characters too, while a reader of the LPCSTR stops at the first: for
    // 'a', 'b', nul, 'c' this is 4.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    // Returns a copy; a character is changed through SetAt.
    char operator[](int nIndex) const { return GetAt(nIndex); }
    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }

    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    void Append(LPCSTR psz, int nLength);
    void AppendChar(char ch) { m_str.push_back(ch); }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const;
    int CollateNoCase(LPCSTR psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // printf formatting (the C runtime's conventions); a CString argument passes its text.
    template <class... Args>
    void Format(LPCSTR pszFormat, const Args&... args) { FormatRaw(pszFormat, afx_detail::formatArg(args)...); }
    template <class... Args>
    void Format(UINT nFormatID, const Args&... args)
    {
        CString format;
        // When the id is not found the old text is cleared, so the caller sees an empty string
        // rather than stale content.
        if (format.LoadString(nFormatID))
            FormatRaw(format, afx_detail::formatArg(args)...);
        else
            Empty();
    }
    template <class... Args>
    void AppendFormat(LPCSTR pszFormat, const Args&... args)
    {
        // Formatted apart from *this, so the string may be its own argument: with s holding "ab",
        // s.AppendFormat("%s", s) gives "abab".
        CString part;
        part.FormatRaw(pszFormat, afx_detail::formatArg(args)...);
        *this += part;
    }
    // Variadic arguments get no conversion to LPCSTR, so a CString object must come through Format
    // or be cast first.
    void AFX_CDECL FormatRaw(LPCSTR pszFormat, ...);
    void FormatV(LPCSTR pszFormat, va_list args);

    // The string of that id, or FALSE and an empty string when no module in reach has it.
    BOOL LoadString(UINT nID);

    // BSTR through the ANSI code page; memory failure throws CMemoryException*.
    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;

    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBuffer() { return GetBuffer(0); }
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() { m_str.shrink_to_fit(); }
    // Changes capacity, not length. A negative nLength would become a huge size_t, which reserve
    // refuses with std::length_error.
    void Preallocate(int nLength) { m_str.reserve(static_cast<size_t>(nLength)); }

    const std::string& str() const { return m_str; }

private:
    std::string m_str;
};

namespace afx_detail {
inline LPCSTR formatArg(const CString& value) { return value; }
} // namespace afx_detail

AFX_API CString AFXAPI operator+(const CString& a, const CString& b);
AFX_API CString AFXAPI operator+(const CString& a, LPCSTR b);
AFX_API CString AFXAPI operator+(LPCSTR a, const CString& b);
// A char overload of its own keeps s + 'x' from competing with pointer arithmetic on the LPCSTR
// conversion.
AFX_API CString AFXAPI operator+(const CString& a, char b);
AFX_API CString AFXAPI operator+(char a, const CString& b);

// Compare takes the right side as an LPCSTR, so text after a nul in b does not count.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// The text on the left becomes Compare's argument, so the sign turns round: for "a" < b with b
// holding "b", b.Compare("a") is positive and the result is true.
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }
