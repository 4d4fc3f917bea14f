// Number texts of chip descriptions and properties, and the order of register and property
// names: hexadecimal after "0x" or "0X", else decimal, the whole text or nothing.
#pragma once

#include <wtypes.h>

namespace CKavrel {

// Throw boost::bad_lexical_cast for a text that is not a number of the type (also an empty
// or missing text, trailing characters, or a value out of range). Leading blanks are skipped;
// the prefix is looked for at the very first character only.
unsigned long parseUnsigned(const wchar_t* text);
long parseSigned(const wchar_t* text);

// Shorter names first; names of one length without regard to case. A null BSTR is empty.
struct BstrNoCaseLess {
    bool operator()(BSTR a, BSTR b) const;
};

} // namespace CKavrel
