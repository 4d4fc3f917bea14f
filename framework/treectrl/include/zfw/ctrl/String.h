#pragma once

#include <string>

#include "ztk/string.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// Counted UTF-16 text of the tree-list controls: exactly `size()` units, no terminator, no
// buffer while empty. 8-bit texts convert through the ANSI code page.
class ZFW_TREECTRL_API string {
public:
    static const string ms_EMPTY_STRING;
    static const string ms_NEW_LINE_SYMBOLS_STRING; // LF, CR
    static const long ms_NPOS_FFFFFFFF;
    static const wchar_t ms_SLASH_N;
    static const wchar_t ms_SLASH_R;
    static const unsigned long ms_WCHAR_SIZE_2;

    string() = default;
    string(const string& other);
    string(const ztk::string& text);
    string(const std::wstring& text);
    string(const wchar_t* units, unsigned long length);
    // Empty when pos is at or past the end or len is 0; len is cut to the rest.
    string(const string& source, unsigned long pos, unsigned long len);
    virtual ~string();

    string& operator=(const string& other);
    string& operator=(const ztk::string& text);
    string& operator=(const std::wstring& text);
    string& operator=(const char* text);
    // Copies source into a string known to hold no buffer.
    void fillWithoutOtherEmptyChecking(const string& source);

    unsigned long size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    void clear();
    const wchar_t* data() const { return m_data; }
    wchar_t* data() { return m_data; }
    const wchar_t* getTextWPtr() const { return m_data; }
    operator const wchar_t*() const { return m_data; }
    operator wchar_t*() { return m_data; }
    wchar_t operator[](unsigned long index) const { return m_data[index]; }
    wchar_t& operator[](unsigned long index) { return m_data[index]; }
    wchar_t lastSymbol() const { return m_data[m_length - 1]; }
    char lastSymbolANSI() const;
    char middleSymbolANSI(unsigned long index) const;

    ztk::string convertToANSI() const;
    static ztk::string convertToANSI(const string& text);
    operator ztk::string() const { return convertToANSI(); }
    std::wstring convertToWide() const;
    static std::wstring convertToWide(const string& text);
    operator std::wstring() const { return convertToWide(); }
    static string convertFromANSI(const ztk::string& text);

    bool operator<(const string& other) const;
    bool operator==(const string& other) const;
    string operator+(const string& other) const;
    string& operator+=(const string& other);
    string& operator+=(const ztk::string& text);
    string& operator+=(const std::wstring& text);

    long findWChar(wchar_t ch) const { return findWChar(0, ch); }
    long findWChar(unsigned long from, wchar_t ch) const;
    long findWCharBackward(unsigned long from, wchar_t ch) const;
    long find_one_of(const string& set) const { return find_one_of(0, set); }
    long find_one_of(unsigned long from, const string& set) const;
    bool isSubTextExist(const string& sub, bool matchCase) const;
    bool findSubTextForward(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase,
                            bool& more) const;
    bool findSubTextBackward(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase,
                             bool& more) const;
    bool findSubText(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase, bool backward,
                     bool& more) const;

    void toUpperCase();
    void erase(unsigned long pos, unsigned long len);
    void left(unsigned long n);
    void insert(unsigned long pos, wchar_t ch);
    void remove(const string& set);
    void replace(const wchar_t* pattern, unsigned long patternLength, const wchar_t* replacement,
                 unsigned long replacementLength);
    // Replaces each given pattern (a null or empty pattern is skipped); with both given the
    // first is replaced first, then the second in the result.
    void replaceTwoFragments(const wchar_t* first, unsigned long firstLength, const wchar_t* firstReplacement,
                             unsigned long firstReplacementLength, const wchar_t* second,
                             unsigned long secondLength, const wchar_t* secondReplacement,
                             unsigned long secondReplacementLength);
    void replaceSLASH_T();
    void replaceSLASH_N_R_T();

    unsigned long getSubstrings() const;
    void getSubstring(unsigned long n, const wchar_t*& ptr, unsigned long& len) const;

private:
    void assign(const wchar_t* units, unsigned long length);
    bool matchesAt(const string& sub, unsigned long at) const;

    wchar_t* m_data = nullptr;
    unsigned long m_length = 0;
};

} // namespace Zfw::Ctrl
