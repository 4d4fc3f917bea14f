// Texts between the property maps' wide strings and the model's 8-bit strings, through the
// ANSI code page. A null BSTR is the empty text.
#pragma once

#include <ztk/string.h>

#include <windows.h>
#include <comdef.h>

namespace KavrelCtrls::detail {

inline ztk::string toText(const _bstr_t& text)
{
    const char* ansi = text.length() ? static_cast<const char*>(text) : nullptr;
    return ansi ? ztk::string(ansi) : ztk::string();
}

inline _bstr_t toBstr(const ztk::string& text)
{
    return _bstr_t(text.c_str());
}

} // namespace KavrelCtrls::detail
