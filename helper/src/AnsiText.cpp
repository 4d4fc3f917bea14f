/*
 * Converts wide text to the ANSI code page in two passes, one that measures and one that writes.
 * ansiText is ansiTextExact without its verdict.
 */
#include "AnsiText.h"

#include <windows.h>

namespace CKavrel {

bool ansiTextExact(const std::wstring& text, std::string& converted, char replacement)
{
    converted.clear();
    if (text.empty())
        return true;
    const int count = static_cast<int>(text.size());
    const char defaultChar[] = {replacement, '\0'};
    BOOL lost = FALSE;
    // The explicit count carries embedded null characters along and leaves the terminator out of
    // length, which counts bytes, not characters.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), count, nullptr, 0, defaultChar, &lost);
    if (length <= 0)
        return false;
    converted.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), count, converted.data(), length, defaultChar, &lost);
    return !lost;
}

std::string ansiText(const std::wstring& text, char replacement)
{
    std::string converted;
    ansiTextExact(text, converted, replacement);
    return converted;
}

} // namespace CKavrel
