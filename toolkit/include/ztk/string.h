#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "ztk/ztk_export.h"

namespace ztk {

// The toolkit's 8-bit string: the standard string plus the operations the toolkit needs.
// Holds exactly one std::string and nothing else, so it converts to and from it freely.
class ZTK_API string : public std::string {
public:
    static const char ms_default_white_space_string[];
    static const char ms_default_delimeter_string[];

    // A null C string counts as the empty text in every constructor and assignment.
    string() = default;
    string(const char* text);
    string(const string& other) = default;
    string(string&& other) noexcept = default;
    string(const std::string& other) : std::string(other) {}
    string(std::string&& other) noexcept : std::string(std::move(other)) {}
    string(const string& other, unsigned int pos, unsigned int count);
    string(const char* text, unsigned int count);
    string(unsigned int count, char ch);

    string& operator=(const string& other) = default;
    string& operator=(string&& other) noexcept = default;
    string& operator=(const std::string& other);
    string& operator=(const char* text);
    string& operator=(char ch);
    string& operator+=(const string& other);
    string& operator+=(const char* text);
    string& operator+=(char ch);

    void clear() { std::string::clear(); }

    static void validate_ptr(const char* text);

    string left(unsigned int count) const;
    // last is an end index, not a count; a last below first means "to the end".
    string mid(unsigned int first, unsigned int last) const;
    string right(unsigned int count) const;
    string word(long index, const string& separators) const;
    string extract_sub_string(unsigned long count, char ch) const;
    std::vector<string> split(const string& separator, bool skip_empty_last) const;

    long find_one_of(const string& chars) const;
    void remove(const string& chars);

    // Replaces every occurrence of what; inserted text is not scanned again.
    string& replace(const string& what, const string& with);
    string& replace(size_type pos, size_type count, const string& text);
    string& replace(size_type pos, size_type count, const string& text, size_type pos2, size_type count2);
    string& replace(size_type pos, size_type count, size_type count2, char ch);
    string& replace(size_type pos, size_type count, const char* text);
    string& replace(size_type pos, size_type count, const char* text, size_type count2);
    string& replace(iterator first, iterator last, const string& text);
    string& replace(iterator first, iterator last, size_type count, char ch);
    string& replace(iterator first, iterator last, const_iterator first2, const_iterator last2);
    string& replace(iterator first, iterator last, const char* text);
    string& replace(iterator first, iterator last, const char* text, size_type count);

    string& trim_left(const char* chars);
    string& trim_right(const char* chars);
    string& trim(const char* chars);
    string& to_lower();
    string& to_upper();

    string& format(const char* fmt, ...);
    string& format_v(const char* fmt, va_list args);
    string normalize_for_xml() const;

    // One-at-a-time hash over the first length bytes; 0xFFFFFFFF means the whole text.
    unsigned long hash(unsigned long length = 0xFFFFFFFFul) const;
    string truncate_hash(unsigned long max) const;

    void load_string(unsigned long id);

protected:
    [[noreturn]] static void throw_null_ptr_exception();
};

// Concatenation that stays a ztk::string; a null C string counts as empty.
ZTK_API string operator+(const string& lhs, const string& rhs);
ZTK_API string operator+(const string& lhs, const char* rhs);
ZTK_API string operator+(const char* lhs, const string& rhs);
ZTK_API string operator+(const string& lhs, char rhs);
ZTK_API string operator+(char lhs, const string& rhs);

} // namespace ztk
