#pragma once

#include <string>

#include "ztk/string.h"
#include "zfw/common/CountedWideString.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// Counted UTF-16 text of the tree-list controls: exactly `size()` units, no terminator, no
// buffer while empty. 8-bit texts convert through the ANSI code page.
class ZFW_TREECTRL_API string : public Common::CountedWideString<string> {
    using Base = Common::CountedWideString<string>;

public:
    static const string ms_EMPTY_STRING;
    static const string ms_NEW_LINE_SYMBOLS_STRING; // LF, CR
    static const long ms_NPOS_FFFFFFFF;
    static const wchar_t ms_SLASH_N;
    static const wchar_t ms_SLASH_R;
    static const unsigned long ms_WCHAR_SIZE_2;

    using Base::Base;
    string() = default;
    string(const string& other) = default;
    ~string() override;

    string& operator=(const string& other)
    {
        Base::operator=(other);
        return *this;
    }
    using Base::operator=;
    // Copies source into a string known to hold no buffer.
    void fillWithoutOtherEmptyChecking(const string& source);

    wchar_t lastSymbol() const { return m_data[m_length - 1]; }
    char lastSymbolANSI() const;
    char middleSymbolANSI(unsigned long index) const;

    string operator+(const string& other) const;
    string& operator+=(const string& other);
    string& operator+=(const ztk::string& text);
    string& operator+=(const std::wstring& text);

    long findWCharBackward(unsigned long from, wchar_t ch) const;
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
    bool matchesAt(const string& sub, unsigned long at) const;
};

} // namespace Zfw::Ctrl
