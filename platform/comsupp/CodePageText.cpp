/*
 * Converts between UTF-16 and the system's ANSI code page. Plain ASCII is copied character by
 * character; other text takes two system calls, one to measure and one to fill. The public
 * functions differ in whether best-fit substitutes are allowed and whether a loss is reported.
 */
#include "CodePageText.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace comsupp {

namespace {

// The cast turns a negative char into a huge value, so bytes from 0x80 up fail the test. Empty
// text counts as ASCII.
template <typename Char>
bool allAscii(std::basic_string_view<Char> text)
{
    return std::all_of(text.begin(), text.end(), [](Char c) { return static_cast<unsigned>(c) < 0x80; });
}

// The system calls take an int length, so a larger size must throw rather than wrap.
int lengthOf(std::size_t size)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("the text is too long for a code page conversion");
    return static_cast<int>(size);
}

// `lost` (may be null) tells whether a character had no place in the code page.
std::string convertToAnsi(std::wstring_view text, BestFit bestFit, BOOL* lost)
{
    // This path leaves *lost untouched, so the caller has to initialise it.
    if (allAscii(text))
        return std::string(text.begin(), text.end());
    const int length = lengthOf(text.size());
    const DWORD flags = bestFit == BestFit::allowed ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = bestFit == BestFit::allowed ? nullptr : "?";
    const int bytes = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, fallback, lost);
    std::string ansi(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    // Flags and fallback must match the measuring call, or the byte count could be wrong.
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, flags, text.data(), length, ansi.data(), bytes, fallback, lost);
    return ansi;
}

} // namespace

bool isAscii(std::wstring_view text)
{
    return allAscii(text);
}

bool isAscii(std::string_view text)
{
    return allAscii(text);
}

std::string toAnsi(std::wstring_view text, BestFit bestFit)
{
    return convertToAnsi(text, bestFit, nullptr);
}

bool toAnsiExactly(std::wstring_view text, std::string& ansi)
{
    BOOL lost = FALSE;
    ansi = convertToAnsi(text, BestFit::refused, &lost);
    return !lost;
}

std::wstring fromAnsi(std::string_view text)
{
    if (allAscii(text))
        return std::wstring(text.begin(), text.end());
    const int length = lengthOf(text.size());
    const int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(chars, 0)), L'\0');
    if (chars > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), chars);
    return wide;
}

} // namespace comsupp
