// Wide text in the system's ANSI code page, without best fit: a character outside the code page
// becomes "?" rather than a look-alike.
#pragma once

#include <string>

namespace CKavrel {

// A character outside the code page becomes replacement.
std::string ansiText(const std::wstring& text, char replacement = '?');
// False when a character had no place in the code page (the result then holds replacement for it).
bool ansiTextExact(const std::wstring& text, std::string& converted, char replacement = '?');

} // namespace CKavrel
