/*
 * Extends std::string with word and field extraction, splitting, trimming, printf-style
 * formatting, XML escaping and hashing. Construction and assignment read a null pointer as empty
 * text and += ignores it, while the pointer forms of replace, trimming and formatting throw
 * through validate_ptr. find_one_of and extract_sub_string step by whole characters of the ANSI
 * code page; the other searches work on single bytes. Replacing, trimming, case changes and
 * formatting edit the text in place and return it for chaining.
 */
#include "ztk/string.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ztk/exception.h"

namespace ztk {

const char string::ms_default_white_space_string[] = " \t\n\r";
const char string::ms_default_delimeter_string[] = " \t\n\r[]{}(),.:;!%^&*+-=/?|";

namespace {

// std::string must not be given a null pointer, so null is read as empty text here.
const char* or_empty(const char* text) { return text ? text : ""; }

// Length in bytes of the character that starts at text[pos] in the current ANSI code page.
std::size_t char_length(const std::string& text, std::size_t pos)
{
    // A lead byte at the very end counts as one byte, so stepping by this length never runs past
    // the text.
    if (IsDBCSLeadByte(static_cast<BYTE>(text[pos])) && pos + 1 < text.size())
        return 2;
    return 1;
}

// Finds ch from pos on without taking the trail byte of a double-byte character for it.
std::size_t find_char_mb(const std::string& text, char ch, std::size_t pos)
{
    while (pos < text.size()) {
        const std::size_t len = char_length(text, pos);
        if (len == 1 && text[pos] == ch)
            return pos;
        pos += len;
    }
    return std::string::npos;
}

// Compares whole characters of equal length, so a single-byte member of the set cannot match half
// of a double-byte character.
bool contains_char_mb(const std::string& set, const std::string& text, std::size_t pos, std::size_t len)
{
    for (std::size_t i = 0; i < set.size(); i += char_length(set, i)) {
        if (char_length(set, i) == len && set.compare(i, len, text, pos, len) == 0)
            return true;
    }
    return false;
}

} // namespace

string::string(const char* text) : std::string(or_empty(text)) {}

// A pos beyond the end of other throws std::out_of_range; a count that is too large is cut.
string::string(const string& other, unsigned int pos, unsigned int count) : std::string(other, pos, count) {}

string::string(const char* text, unsigned int count)
{
    if (text)
        std::string::assign(text, count);
}

string::string(unsigned int count, char ch) : std::string(count, ch) {}

string& string::operator=(const std::string& other)
{
    std::string::operator=(other);
    return *this;
}

string& string::operator=(const char* text)
{
    std::string::operator=(or_empty(text));
    return *this;
}

string& string::operator=(char ch)
{
    std::string::operator=(ch);
    return *this;
}

string& string::operator+=(const string& other)
{
    std::string::operator+=(other);
    return *this;
}

string& string::operator+=(const char* text)
{
    if (text)
        std::string::operator+=(text);
    return *this;
}

string& string::operator+=(char ch)
{
    std::string::operator+=(ch);
    return *this;
}

void string::validate_ptr(const char* text)
{
    if (!text)
        throw_null_ptr_exception();
}

void string::throw_null_ptr_exception()
{
    throw memory_exception(memory_exception::null_pointer, "ztk::string");
}

// A count above the size returns the whole text, while right throws in that case.
string string::left(unsigned int count) const
{
    return substr(0, count);
}

// The character at last is not included: mid(2, 5) of "abcdefg" gives "cde". A first beyond the
// end throws.
string string::mid(unsigned int first, unsigned int last) const
{
    // The length wraps for last < first, which substr then cuts to the end of the text.
    const unsigned int count = last - first;
    return substr(first, count);
}

string string::right(unsigned int count) const
{
    if (count > size())
        throw std::out_of_range("ztk::string::right");
    return substr(size() - count);
}

// Words count from 0 and a run of separators acts as one, so with ", " as separators word 1 of "a,
// b" is "b". An index that is negative or too high gives an empty string.
string string::word(long index, const string& separators) const
{
    std::size_t start = find_first_not_of(separators);
    for (long i = 0; start != npos; ++i) {
        const std::size_t end = find_first_of(separators, start);
        if (i == index)
            return substr(start, end == npos ? npos : end - start);
        if (end == npos)
            break;
        start = find_first_not_of(separators, end);
    }
    return string();
}

// Skips count occurrences of ch and returns the text up to the next one. Unlike word, neighbouring
// separators enclose an empty field: in "a,,c" field 1 is empty and field 2 is "c". Too few
// separators also give an empty string.
string string::extract_sub_string(unsigned long count, char ch) const
{
    std::size_t start = 0;
    for (unsigned long i = 0; i < count; ++i) {
        const std::size_t found = find_char_mb(*this, ch, start);
        if (found == npos)
            return string();
        start = found + 1;
    }
    const std::size_t end = find_char_mb(*this, ch, start);
    return substr(start, end == npos ? npos : end - start);
}

// The separator is matched as a whole. "a,b," split at "," gives "a", "b" and an empty piece,
// which skip_empty_last drops. Empty pieces in the middle are kept.
std::vector<string> string::split(const string& separator, bool skip_empty_last) const
{
    std::vector<string> pieces;
    std::size_t start = 0;
    for (std::size_t found = find(separator); found != npos; found = find(separator, start)) {
        pieces.push_back(substr(start, found - start));
        start = found + separator.size();
    }
    string last = substr(start);
    if (!(skip_empty_last && last.empty()))
        pieces.push_back(std::move(last));
    return pieces;
}

// Returns a byte offset, not a count of characters, or -1 if nothing matches.
long string::find_one_of(const string& chars) const
{
    for (std::size_t pos = 0; pos < size(); pos += char_length(*this, pos)) {
        if (contains_char_mb(chars, *this, pos, char_length(*this, pos)))
            return static_cast<long>(pos);
    }
    return -1;
}

// Treats chars as a set, not as a substring: "a-b c" with "- " leaves "abc".
void string::remove(const string& chars)
{
    erase(std::remove_if(begin(), end(), [&](char c) { return chars.find(c) != npos; }), end());
}

string& string::replace(const string& what, const string& with)
{
    for (std::size_t pos = find(what); pos != npos; pos = find(what, pos)) {
        std::string::replace(pos, what.size(), with);
        // Goes on behind the inserted text, so replacing "a" with "aa" does not find its own
        // output again.
        pos += with.size();
    }
    return *this;
}

string& string::replace(size_type pos, size_type count, const string& text)
{
    std::string::replace(pos, count, text);
    return *this;
}

string& string::replace(size_type pos, size_type count, const string& text, size_type pos2, size_type count2)
{
    std::string::replace(pos, count, text, pos2, count2);
    return *this;
}

string& string::replace(size_type pos, size_type count, size_type count2, char ch)
{
    std::string::replace(pos, count, count2, ch);
    return *this;
}

string& string::replace(size_type pos, size_type count, const char* text)
{
    // Checked before the base class is called, so the text is unchanged when this throws.
    validate_ptr(text);
    std::string::replace(pos, count, text);
    return *this;
}

string& string::replace(size_type pos, size_type count, const char* text, size_type count2)
{
    validate_ptr(text);
    std::string::replace(pos, count, text, count2);
    return *this;
}

string& string::replace(iterator first, iterator last, const string& text)
{
    std::string::replace(first, last, text);
    return *this;
}

string& string::replace(iterator first, iterator last, size_type count, char ch)
{
    std::string::replace(first, last, count, ch);
    return *this;
}

string& string::replace(iterator first, iterator last, const_iterator first2, const_iterator last2)
{
    std::string::replace(first, last, first2, last2);
    return *this;
}

string& string::replace(iterator first, iterator last, const char* text)
{
    validate_ptr(text);
    std::string::replace(first, last, text);
    return *this;
}

string& string::replace(iterator first, iterator last, const char* text, size_type count)
{
    validate_ptr(text);
    std::string::replace(first, last, text, count);
    return *this;
}

string& string::trim_left(const char* chars)
{
    validate_ptr(chars);
    // If the text holds nothing but chars, the search gives npos and the whole text is erased.
    erase(0, find_first_not_of(chars));
    return *this;
}

string& string::trim_right(const char* chars)
{
    validate_ptr(chars);
    const std::size_t last = find_last_not_of(chars);
    // For "ab  " trimmed of spaces last is 1, so erasing starts at 2. With npos nothing is worth
    // keeping and it starts at 0.
    erase(last == npos ? 0 : last + 1);
    return *this;
}

string& string::trim(const char* chars)
{
    trim_right(chars);
    return trim_left(chars);
}

string& string::to_lower()
{
    for (char& c : *this)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

string& string::to_upper()
{
    for (char& c : *this)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

string& string::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try {
        format_v(fmt, args);
    } catch (...) {
        // va_end has to run on this way out too, since format_v throws for a null format.
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

// Formats into a separate buffer and assigns at the end, so an argument may point into this
// string. The buffer doubles until the output fits: 300 characters fail at 128 and 256 and succeed
// at 512.
string& string::format_v(const char* fmt, va_list args)
{
    validate_ptr(fmt);
    std::size_t capacity = 128;
    while (capacity <= std::strlen(fmt))
        capacity *= 2;

    std::vector<char> buffer;
    int written = 0;
    for (;;) {
        buffer.resize(capacity);
        // vsnprintf uses up the list it is given, so each attempt needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        written = std::vsnprintf(buffer.data(), capacity, fmt, copy);
        va_end(copy);
        // A negative result is an encoding error here, not a short buffer: growing would not help.
        if (written < 0 || static_cast<std::size_t>(written) < capacity)
            break;
        capacity *= 2;
    }
    if (written > 0)
        std::string::assign(buffer.data(), static_cast<std::size_t>(written));
    else
        std::string::clear();
    return *this;
}

// Tab, line feed and carriage return become character references because an XML parser would
// otherwise turn them into spaces in attribute values. Apostrophes are left alone, so attributes
// need double quotes.
string string::normalize_for_xml() const
{
    string out;
    out.reserve(size());
    for (char c : *this) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default: out += c; break;
        }
    }
    return out;
}

unsigned long string::hash(unsigned long length) const
{
    const std::size_t count = std::min<std::size_t>(length, size());
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes are taken as signed chars, so high bytes add a sign-extended value.
        h += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>((*this)[i])));
        // Multiplying by 1025 equals h + (h << 10), and the factors 9 and 32769 below do the same
        // with shifts of 3 and 15. Overflow wraps at 32 bits, which the hash relies on.
        h *= 1025;
        h ^= h >> 6;
    }
    h *= 9;
    h ^= h >> 11;
    h *= 32769;
    return h;
}

// Shortens to exactly max characters by putting eight hash digits in place of the tail: with max
// 20, 12 characters stay and 8 digits follow. A max of 8 or less leaves no room for text, so the
// string comes back uncut.
string string::truncate_hash(unsigned long max) const
{
    if (size() <= max || max <= 8)
        return *this;
    string tail;
    tail.format("%08lX", hash());
    return left(max - 8) + tail;
}

void string::load_string(unsigned long) {}

string operator+(const string& lhs, const string& rhs)
{
    string result(lhs);
    result += rhs;
    return result;
}

string operator+(const string& lhs, const char* rhs)
{
    string result(lhs);
    result += rhs;
    return result;
}

string operator+(const char* lhs, const string& rhs)
{
    string result(lhs);
    result += rhs;
    return result;
}

string operator+(const string& lhs, char rhs)
{
    string result(lhs);
    result += rhs;
    return result;
}

string operator+(char lhs, const string& rhs)
{
    // The unsigned 1 matches the constructor that takes a count and a character.
    string result(1u, lhs);
    result += rhs;
    return result;
}

} // namespace ztk
