// The chip's print messages: 0x0D, a printf-style format text ended by a 0 byte, then the packed
// argument values. The board's text never reaches the platform's printf as a format: the
// conversions are read and rendered here, each one from its own validated parts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CKavrel::print {

// The first byte of a print message.
inline constexpr unsigned char kPrintMark = 0x0D;
// At most this many values are taken from a message; later conversions get 0.
inline constexpr size_t kArgumentSlots = 10;
// A line holds at most this many characters.
inline constexpr size_t kMaxLineLength = 2047;

// One argument of a print: a number, or a text that the message carries.
struct Argument {
    std::uint32_t number = 0;
    const char* text = nullptr;
};

// The values of the format's conversions, taken from the packed bytes [values, end): a letter
// the table does not know, or bytes running out, end the collection (that conversion and all
// later ones receive 0).
std::vector<Argument> collectArguments(const char* format, const char* values, const char* end);

// The format text rendered with the arguments, cut to kMaxLineLength characters (a cut line
// keeps its line end).
std::string render(const std::string& format, const std::vector<Argument>& arguments);

// The line of a print message (its first element is the 0x0D), with "\r\n" appended, converted
// with the ANSI code page.
std::wstring formatPrint(SAFEARRAY* message);

} // namespace CKavrel::print
