/*
 * Converts text between UTF-16 and the ANSI code page of the system. Both directions copy pure
 * ASCII unit by unit and otherwise call the Windows converter twice, first for the length and then
 * for the text.
 */
#include "vod/TextEncoding.h"

#include <windows.h>

#include <algorithm>

namespace vod {

namespace {

// ASCII is the same in every ANSI code page; most texts of a chip database are ASCII.
template <typename Char>
bool isAscii(std::basic_string_view<Char> text)
{
    // A negative char becomes a huge unsigned value, so bytes from 0x80 up fail the test. Empty
    // text passes, which keeps a zero length from the converters.
    return std::all_of(text.begin(), text.end(),
                       [](Char c) { return static_cast<unsigned>(c) < 0x80; });
}

} // namespace

bool is_ascii(std::wstring_view text)
{
    return isAscii(text);
}

std::string to_ansi(std::wstring_view text)
{
    if (isAscii(text))
        return std::string(text.begin(), text.end());
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                          nullptr, 0, nullptr, nullptr);
    // The converter returns 0 when it fails, so the caller then gets an empty string.
    std::string result(static_cast<size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, result.data(), bytes,
                        nullptr, nullptr);
    return result;
}

std::wstring from_ansi(std::string_view text)
{
    if (isAscii(text))
        return std::wstring(text.begin(), text.end());
    const int length = static_cast<int>(text.size());
    const int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<size_t>(std::max(chars, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), chars);
    return result;
}

} // namespace vod
