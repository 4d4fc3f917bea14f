// Texts as they cross the library's interfaces: BSTRs outside, 8-bit ANSI text in the mapping.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace dbo {

// A null BSTR is the empty text.
std::wstring wide(BSTR text);
std::string ansi(BSTR text);

// A new BSTR for the caller.
BSTR newText(std::wstring_view text);
BSTR newText(const char* ansiText);

inline VARIANT_BOOL variantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

} // namespace dbo
