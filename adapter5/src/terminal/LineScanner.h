// The scanning steps of a terminal command line. Each skips blanks (space, tab, CR, LF) first
// and, on success, moves the cursor past what it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kavrel::terminal {

const char* skipBlanks(const char* text);
// The keyword's letters compared without regard to case; no separator is needed after it.
bool matchKeyword(const char* keyword, const char*& cursor);
// Empty after blanks, or a "//" comment.
bool isLineEnd(const char* text);
// Decimal digits, or "0x" and hexadecimal digits; 32 bits, wrapping. A number followed directly
// by a letter, digit or "_" is none.
bool readNumber(const char*& cursor, std::uint32_t& value);
// A quoted text (at least one character) or a run of non-blanks, shorter than capacity.
bool readToken(const char*& cursor, std::size_t capacity, std::string& token);
// The next character is "=".
bool matchEquals(const char*& cursor);
// Whether the keyword begins with the prefix, compared as matchKeyword does.
bool keywordBeginsWith(const std::string& keyword, const std::string& prefix);

} // namespace Kavrel::terminal
