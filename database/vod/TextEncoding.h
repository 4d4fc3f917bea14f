// The database's texts are 8-bit, in the ANSI code page; XML gives UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace vod {

// ASCII is the same in every ANSI code page.
bool is_ascii(std::wstring_view text);

// Characters the code page lacks become '?': never a look-alike letter.
std::string to_ansi(std::wstring_view text);
std::wstring from_ansi(std::string_view text);

} // namespace vod
