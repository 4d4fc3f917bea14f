// Text to number and back, formatting, byte listings, GUIDs and names joined by "_".
#pragma once

#include <ztk/string.h>

#include <string>
#include <vector>

namespace kcl {

// Strict conversions: throw kcl::EConversion (E_FAIL) with "Conversion error." and the reason.
// "0x"/"0X" selects base 16. The run time's clamping is kept: "-1" and values above 32 bits
// give 4294967295.
unsigned long toUnsigned32(const char* text, bool stopAtDot = false);
unsigned long toUnsigned32(const wchar_t* text, bool stopAtDot = false);
unsigned long toUnsigned32(const std::string& text, bool stopAtDot = false);
unsigned long toUnsigned32(const std::wstring& text, bool stopAtDot = false);

// Base-16 texts may carry a sign ("-0x10" is -16) and take their 32 bits as signed.
long toSigned32(const char* text);
long toSigned32(const wchar_t* text);
long toSigned32(const std::string& text);
long toSigned32(const std::wstring& text);

// Checks that every character after an optional "0x" is a digit of the base, without
// converting; throws kcl::EConversion naming the whole text.
void parseUnsigned(const char* text);
void parseUnsigned(const wchar_t* text, bool forceHexadecimal = false);
void parseUnsigned(const std::string& text);
void parseUnsigned(const std::wstring& text, bool forceHexadecimal = false);

// A base of 0 or less accepts any hexadecimal digit.
bool isDigit(char character, int base);
bool isDigit(wchar_t character, int base);

// Lenient parsers: true when at least one character was read; trailing text is ignored.
bool parseInteger(const wchar_t* text, long& value);
bool parseHex(const wchar_t* text, long& value);
// One hexadecimal number (second becomes -1) or two separated by a dot.
bool parseHexPair(const wchar_t* text, long& first, long& second);

// Base 16 with "0x" and upper-case digits, or base 10.
ztk::string toString(unsigned long value, bool hexadecimal);
std::wstring toWString(unsigned long value, bool hexadecimal);
ztk::string toDecimalString(unsigned long value);
std::wstring toDecimalWString(unsigned long value);

// printf-style, cut to 99999 characters.
std::wstring format(const wchar_t* format, ...);
std::string format(const char* format, ...);

// "\n" then "0x%02x, " per byte, 16 bytes to a line.
std::wstring toHexList(const unsigned char* data, int length);

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; empty when none could be made.
std::wstring createGuidString();
// A new GUID's 16 bytes in memory order; out stays empty when none could be made.
void createGuid(std::vector<unsigned char>& out);

std::wstring joinToken(const std::wstring& first, const std::wstring& second);
// The text before the first "_", leaving the rest after it in `text` (all of it when there is
// no "_", leaving `text` empty).
std::wstring popToken(std::wstring& text);

} // namespace kcl
