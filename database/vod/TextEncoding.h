// The database's texts are 8-bit, in the ANSI code page; XML gives UTF-16.
#pragma once

#include <CodePageText.h>

#include <string>
#include <string_view>

namespace vod {

// ASCII is the same in every ANSI code page.
inline bool is_ascii(std::wstring_view text)
{
    return comsupp::isAscii(text);
}

// Characters the code page lacks become '?': never a look-alike letter.
inline std::string to_ansi(std::wstring_view text)
{
    return comsupp::toAnsi(text, comsupp::BestFit::refused);
}

inline std::wstring from_ansi(std::string_view text)
{
    return comsupp::fromAnsi(text);
}

} // namespace vod
