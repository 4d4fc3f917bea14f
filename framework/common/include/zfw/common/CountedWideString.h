/*
 * Holds a heap buffer and its length, and routes the constructors, assignments and clear() through
 * assign(), which replaces both together so that the buffer is null exactly when the length is 0.
 * 8-bit text is first converted by the two free functions and then copied in like any other wide
 * text. Comparisons and searches work on single UTF-16 units within the stored length and never
 * look for a terminator.
 */
#pragma once

// The counted UTF-16 text that the framework's controls share: exactly `size()` units, no
// terminator, no buffer while empty; 8-bit texts convert through the ANSI code page. Each
// control library derives its own exported string class from it (Derived) and adds what only
// it needs, so both compile the same logic without linking each other.
#include <windows.h>

#include <algorithm>
#include <string>

#include "ztk/string.h"

namespace Zfw::Common {

// The first call only asks for the number of units, the second fills a string of that size. As the
// length is passed explicitly, zeros inside the text are converted too and no terminator is added.
// A failed conversion gives an empty string.
inline std::wstring wideFromAnsi(const char* text, size_t length)
{
    if (length == 0)
        return {};
    int units = ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(units, 0)), L'\0');
    if (units > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), units);
    return wide;
}

// Works in the same two steps as wideFromAnsi. Characters that the code page lacks are replaced,
// so a text converted there and back can differ from the original.
inline std::string ansiFromWide(const wchar_t* units, size_t length)
{
    if (length == 0)
        return {};
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(std::max(bytes, 0)), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(length), ansi.data(), bytes, nullptr, nullptr);
    return ansi;
}

// Derived must be the class that inherits from this template: self() casts to it without a check,
// which lets the assignments return the derived type.
template <class Derived>
class CountedWideString {
public:
    // Negative, so a search result must be tested before it is used as an unsigned index.
    static constexpr long npos = -1;

    CountedWideString() = default;
    CountedWideString(const CountedWideString& other) { assign(other.m_data, other.m_length); }
    CountedWideString(const ztk::string& text) : CountedWideString(wideFromAnsi(text.data(), text.size())) {}
    CountedWideString(const std::wstring& text) { assign(text.data(), static_cast<unsigned long>(text.size())); }
    CountedWideString(const wchar_t* units, unsigned long length) { assign(units, length); }
    // Empty when pos is at or past the end or len is 0; len is cut to the rest.
    CountedWideString(const CountedWideString& source, unsigned long pos, unsigned long len)
    {
        if (pos >= source.m_length || len == 0)
            return;
        unsigned long rest = source.m_length - pos;
        // Since pos is below the length, the subtraction cannot wrap, and comparing with the rest
        // avoids an overflowing pos + len. With length 10, pos 7 and len 5, the rest is 3 and
        // units 7 to 9 are copied.
        assign(source.m_data + pos, std::min(len, rest));
    }
    virtual ~CountedWideString() { delete[] m_data; }

    CountedWideString& operator=(const CountedWideString& other)
    {
        if (this != &other)
            assign(other.m_data, other.m_length);
        return *this;
    }
    Derived& operator=(const ztk::string& text)
    {
        std::wstring wide = wideFromAnsi(text.data(), text.size());
        assign(wide.data(), static_cast<unsigned long>(wide.size()));
        return self();
    }
    Derived& operator=(const std::wstring& text)
    {
        assign(text.data(), static_cast<unsigned long>(text.size()));
        return self();
    }
    // Frees the old text first, then converts.
    Derived& operator=(const char* text)
    {
        clear();
        // A null pointer counts as empty text. The ztk::string overload then does the conversion.
        return *this = ztk::string(text ? text : "");
    }

    unsigned long size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    void clear() { assign(nullptr, 0); }
    // The pointer holds until the next assignment or clear(), which deletes the buffer. Pass
    // size() along with it wherever a length is expected.
    const wchar_t* data() const { return m_data; }
    wchar_t* data() { return m_data; }
    const wchar_t* getTextWPtr() const { return m_data; }
    operator const wchar_t*() const { return m_data; }
    operator wchar_t*() { return m_data; }
    // The index is not tested.
    wchar_t operator[](unsigned long index) const { return m_data[index]; }
    wchar_t& operator[](unsigned long index) { return m_data[index]; }

    ztk::string convertToANSI() const { return ansiFromWide(m_data, m_length); }
    static ztk::string convertToANSI(const Derived& text) { return text.convertToANSI(); }
    operator ztk::string() const { return convertToANSI(); }
    std::wstring convertToWide() const { return m_length ? std::wstring(m_data, m_length) : std::wstring(); }
    static std::wstring convertToWide(const Derived& text) { return text.convertToWide(); }
    operator std::wstring() const { return convertToWide(); }
    static Derived convertFromANSI(const ztk::string& text) { return Derived(text); }

    // Code-unit order; a proper prefix comes first.
    bool operator<(const CountedWideString& other) const
    {
        unsigned long common = std::min(m_length, other.m_length);
        for (unsigned long i = 0; i < common; ++i) {
            // Compared as unsigned 16-bit values, so surrogates (D800 to DFFF) sort before units
            // from E000 up, which differs from code point order.
            auto a = static_cast<unsigned short>(m_data[i]), b = static_cast<unsigned short>(other.m_data[i]);
            if (a != b)
                return a < b;
        }
        return m_length < other.m_length;
    }
    bool operator==(const CountedWideString& other) const
    {
        // The lengths are compared first, so std::equal cannot run past the other buffer. Two
        // empty texts compare equal without reading through their null pointers.
        return m_length == other.m_length && std::equal(m_data, m_data + m_length, other.m_data);
    }

    long findWChar(wchar_t ch) const { return findWChar(0, ch); }
    long findWChar(unsigned long from, wchar_t ch) const
    {
        // A start at or past the end skips the loop and gives npos.
        for (unsigned long i = from; i < m_length; ++i)
            if (m_data[i] == ch)
                return static_cast<long>(i);
        return npos;
    }
    long find_one_of(const CountedWideString& set) const { return find_one_of(0, set); }
    // The first index at or after `from` whose unit occurs anywhere in the set.
    long find_one_of(unsigned long from, const CountedWideString& set) const
    {
        // Each unit is looked up in the set by a linear scan, so the cost grows with the product
        // of both lengths. An empty set gives npos.
        for (unsigned long i = from; i < m_length; ++i)
            if (set.contains(m_data[i]))
                return static_cast<long>(i);
        return npos;
    }

protected:
    bool contains(wchar_t unit) const { return std::find(m_data, m_data + m_length, unit) != m_data + m_length; }

    // The new buffer is filled before the old one is deleted, so the units may lie inside this
    // object's own text, and a failed allocation leaves the old text intact.
    void assign(const wchar_t* units, unsigned long length)
    {
        wchar_t* fresh = nullptr;
        if (length != 0 && units) {
            fresh = new wchar_t[length];
            std::copy(units, units + length, fresh);
        } else {
            // A null pointer with a nonzero length also ends here, so that the length never
            // promises units that are not there.
            length = 0;
        }
        delete[] m_data;
        m_data = fresh;
        m_length = length;
    }

    wchar_t* m_data = nullptr;
    unsigned long m_length = 0;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace Zfw::Common
