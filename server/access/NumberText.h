// Number texts of chip descriptions and properties: hexadecimal after a "0x" or "0X" prefix,
// decimal otherwise.
#pragma once

namespace CKavrel {

// A signed 32-bit number; the whole text must convert (leading white space and a sign
// allowed), else boost::bad_lexical_cast. A null text counts as the empty one.
long parseSigned(const wchar_t* text);

} // namespace CKavrel
