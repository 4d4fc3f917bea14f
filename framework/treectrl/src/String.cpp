/*
 * Implements a wide-character string: joining, searching in both directions, editing and splitting
 * into lines. The length, not a terminator, bounds the loops. Most edits that change the length
 * build a std::wstring and assign it back. The sub-text searches move a position held by the
 * caller, so repeated calls step through the matches.
 */
#include "zfw/ctrl/String.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace Zfw::Ctrl {

const string string::ms_EMPTY_STRING;
const string string::ms_NEW_LINE_SYMBOLS_STRING(L"\n\r", 2);
const long string::ms_NPOS_FFFFFFFF = -1;
const wchar_t string::ms_SLASH_N = 10;
const wchar_t string::ms_SLASH_R = 13;
const unsigned long string::ms_WCHAR_SIZE_2 = 2;

namespace {

char ansiOf(wchar_t unit)
{
    // An empty conversion gives a zero character, and a longer one gives its first byte.
    std::string ansi = Common::ansiFromWide(&unit, 1);
    return ansi.empty() ? '\0' : ansi[0];
}

bool occursIn(const string& set, wchar_t unit)
{
    return std::find(set.data(), set.data() + set.size(), unit) != set.data() + set.size();
}

} // namespace

string::~string() = default;

void string::fillWithoutOtherEmptyChecking(const string& source)
{
    m_data = nullptr;
    m_length = 0;
    assign(source.m_data, source.m_length);
}

char string::lastSymbolANSI() const { return ansiOf(lastSymbol()); }

// The index is not checked and must be below the length.
char string::middleSymbolANSI(unsigned long index) const { return ansiOf(m_data[index]); }

string string::operator+(const string& other) const
{
    string joined(*this);
    joined += other;
    return joined;
}

string& string::operator+=(const string& other)
{
    if (other.m_length == 0)
        return *this;
    // Joins into a separate buffer, so a string can be appended to itself.
    std::wstring joined = convertToWide() + other.convertToWide();
    return *this = joined;
}

string& string::operator+=(const ztk::string& text) { return *this += string(text); }

string& string::operator+=(const std::wstring& text) { return *this += string(text); }

long string::findWCharBackward(unsigned long from, wchar_t ch) const
{
    // A start at or past the end finds nothing; it is not moved back to the last character.
    if (from >= m_length)
        return ms_NPOS_FFFFFFFF;
    // The test comes before the decrement, so the unsigned index visits 0 and then stops: from 2
    // it reads 2, 1, 0.
    for (unsigned long i = from + 1; i-- > 0;)
        if (m_data[i] == ch)
            return static_cast<long>(i);
    return ms_NPOS_FFFFFFFF;
}

bool string::matchesAt(const string& sub, unsigned long at) const
{
    // There is no bounds check here; callers make sure that the sub-text fits at this position.
    return std::equal(sub.m_data, sub.m_data + sub.m_length, m_data + at);
}

bool string::isSubTextExist(const string& sub, bool matchCase) const
{
    unsigned long pos = 0, found = 0;
    bool more = false;
    return findSubTextForward(sub, pos, found, matchCase, more);
}

bool string::findSubTextForward(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase,
                                bool& more) const
{
    // The position is tested before the subtraction, which would otherwise wrap for a position
    // past the end.
    if (sub.m_length == 0 || pos > m_length || sub.m_length > m_length - pos)
        return false;
    string text(*this), pattern(sub);
    // Copies are raised to upper case character by character, so positions found in them hold for
    // the original text.
    if (!matchCase) {
        text.toUpperCase();
        pattern.toUpperCase();
    }
    for (unsigned long at = pos; at + pattern.m_length <= text.m_length; ++at) {
        if (text.matchesAt(pattern, at)) {
            found = at;
            // The next search starts one character after the match's start, so overlapping matches
            // are found: "aa" in "aaab" is found at 0 and then at 1.
            pos = at + 1;
            // Says that text remains after the match, not that another match exists.
            more = at + pattern.m_length < m_length;
            return true;
        }
    }
    return false;
}

bool string::findSubTextBackward(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase,
                                 bool& more) const
{
    if (sub.m_length == 0 || pos >= m_length || pos + 1 < sub.m_length)
        return false;
    string text(*this), pattern(sub);
    if (!matchCase) {
        text.toUpperCase();
        pattern.toUpperCase();
    }
    // pos is the last character a match may cover. With pos 4 and a pattern of 2, the first place
    // tried is 3, and the loop runs down to 0.
    for (unsigned long at = pos + 1 - pattern.m_length + 1; at-- > 0;) {
        if (text.matchesAt(pattern, at)) {
            found = at;
            // The next match must end before this one. After a match at 0 the position wraps to
            // the largest value, which the check at the top then rejects.
            pos = at - 1;
            more = at != 0;
            return true;
        }
    }
    return false;
}

bool string::findSubText(const string& sub, unsigned long& pos, unsigned long& found, bool matchCase, bool backward,
                         bool& more) const
{
    if (sub.empty())
        return false;
    return backward ? findSubTextBackward(sub, pos, found, matchCase, more)
                    : findSubTextForward(sub, pos, found, matchCase, more);
}

void string::toUpperCase()
{
    for (unsigned long i = 0; i < m_length; ++i)
        m_data[i] = static_cast<wchar_t>(towupper(m_data[i]));
}

void string::erase(unsigned long pos, unsigned long len)
{
    // A range that reaches past the end is refused as a whole, not shortened.
    if (len == 0 || pos > m_length || len > m_length - pos)
        return;
    std::wstring rest = convertToWide();
    rest.erase(pos, len);
    *this = rest;
}

void string::left(unsigned long n)
{
    if (n < m_length)
        assign(m_data, n);
}

void string::insert(unsigned long pos, wchar_t ch)
{
    std::wstring text = convertToWide();
    // A position past the end appends the character.
    text.insert(std::min<size_t>(pos, text.size()), 1, ch);
    *this = text;
}

void string::remove(const string& set)
{
    std::wstring kept;
    for (unsigned long i = 0; i < m_length; ++i)
        if (!occursIn(set, m_data[i]))
            kept.push_back(m_data[i]);
    *this = kept;
}

void string::replace(const wchar_t* pattern, unsigned long patternLength, const wchar_t* replacement,
                     unsigned long replacementLength)
{
    if (!pattern || patternLength == 0 || patternLength > m_length)
        return;
    std::wstring result;
    unsigned long at = 0;
    while (at < m_length) {
        // Matches are taken from left to right and replacements are not scanned again: "aa" to "a"
        // turns "aaa" into "aa". A null replacement deletes the match.
        if (at + patternLength <= m_length && std::equal(pattern, pattern + patternLength, m_data + at)) {
            if (replacement)
                result.append(replacement, replacementLength);
            at += patternLength;
        } else {
            result.push_back(m_data[at++]);
        }
    }
    *this = result;
}

void string::replaceTwoFragments(const wchar_t* first, unsigned long firstLength, const wchar_t* firstReplacement,
                                 unsigned long firstReplacementLength, const wchar_t* second,
                                 unsigned long secondLength, const wchar_t* secondReplacement,
                                 unsigned long secondReplacementLength)
{
    // The second replacement works on the result of the first: a to b and then b to c turns "ab"
    // into "cc".
    if (first && firstLength)
        replace(first, firstLength, firstReplacement, firstReplacementLength);
    if (second && secondLength)
        replace(second, secondLength, secondReplacement, secondReplacementLength);
}

void string::replaceSLASH_T()
{
    for (unsigned long i = 0; i < m_length; ++i)
        if (m_data[i] == L'\t')
            m_data[i] = L' ';
}

void string::replaceSLASH_N_R_T()
{
    replaceSLASH_T();
    // Folds the pair \r\n into \n; a lone \r stays, and the line methods still treat it as a
    // break.
    if (findWChar(ms_SLASH_R) >= 0)
        replace(L"\r\n", 2, L"\n", 1);
}

unsigned long string::getSubstrings() const
{
    // An empty text counts as one line, and a trailing break opens another: "a\r\nb\n" has three,
    // with \r\n counted once.
    unsigned long lines = 1;
    for (unsigned long i = 0; i < m_length; ++i) {
        if (m_data[i] == ms_SLASH_R) {
            ++lines;
            if (i + 1 < m_length && m_data[i + 1] == ms_SLASH_N)
                ++i;
        } else if (m_data[i] == ms_SLASH_N) {
            ++lines;
        }
    }
    return lines;
}

void string::getSubstring(unsigned long n, const wchar_t*& ptr, unsigned long& len) const
{
    unsigned long start = 0, line = 0;
    for (unsigned long i = 0; i < m_length; ++i) {
        // Zero means that there is no break here, since a real break ends at 1 or later.
        unsigned long breakEnd = 0;
        if (m_data[i] == ms_SLASH_R)
            breakEnd = (i + 1 < m_length && m_data[i + 1] == ms_SLASH_N) ? i + 2 : i + 1;
        else if (m_data[i] == ms_SLASH_N)
            breakEnd = i + 1;
        if (!breakEnd)
            continue;
        if (line == n) {
            ptr = m_data + start;
            len = breakEnd - start;
            return;
        }
        ++line;
        start = breakEnd;
        // The loop's own increment then lands on the first character of the next line, past both
        // halves of \r\n.
        i = breakEnd - 1;
    }
    // The last line has no break to end it. After a trailing break it has length 0 but a valid
    // pointer, whereas an empty text or too large a number gives null.
    if (line == n && m_length) {
        ptr = m_data + start;
        len = m_length - start;
        return;
    }
    ptr = nullptr;
    len = 0;
}

} // namespace Zfw::Ctrl
