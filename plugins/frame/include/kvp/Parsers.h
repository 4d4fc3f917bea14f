// Conversions of property texts: numbers (decimal or "0x" hexadecimal) and booleans.
#pragma once

#include <cstdint>
#include <string>

namespace kvp {

// An optional sign, then "0x"/"0X" and hexadecimal digits or decimal digits; conversion stops
// at the first other character (no digits give 0). A null or empty text throws
// StringNumericConversionError. Values beyond 64 bits saturate.
int64_t parseNumber(const wchar_t* text);

// parseNumber, then 0 <= value <= maximum, else StringNumericConversionError.
int64_t parseNumberInRange(const wchar_t* text, int64_t maximum);

// "true" or "false" in any letter case, else StringBooleanConversionError.
bool parseBoolean(const wchar_t* text);

// The system message table's text of a Windows error number; empty when there is none.
std::wstring systemMessageText(unsigned long error);

} // namespace kvp
