/*
 * Formats printf-style text into a string, cut to what a buffer of bufferChars characters would
 * hold with its terminator. The public overloads all lead to formatCutImpl, which measures first
 * and then prints.
 */
#include "kcl/FormatText.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace kcl::detail {
namespace {

// The MSVC run time's counting and length-limited formatters, picked by character width.
// MinGW's C99 stdio would read %s in a wide format as a narrow text; these keep the platform's.
int countChars(const wchar_t* format, va_list args) { return _vscwprintf(format, args); }
int countChars(const char* format, va_list args) { return _vscprintf(format, args); }
int printLimited(wchar_t* out, std::size_t count, const wchar_t* format, va_list args)
{
    return _vsnwprintf(out, count, format, args);
}
int printLimited(char* out, std::size_t count, const char* format, va_list args)
{
    return _vsnprintf(out, count, format, args);
}

template <typename Char>
std::basic_string<Char> formatCutImpl(std::size_t bufferChars, const Char* format, va_list args)
{
    // No format or no room gives an empty string, as does a count of zero or an error from the
    // counting call below.
    if (!format || bufferChars == 0)
        return {};
    // Each pass uses up an argument list, so both work on copies and the caller's list remains
    // usable.
    va_list counting;
    va_copy(counting, args);
    const int needed = countChars(format, counting);
    va_end(counting);
    if (needed <= 0)
        return {};
    // With bufferChars 5, "abcdef" needs 6 characters but 4 are kept, giving "abcd".
    const std::size_t kept = std::min(static_cast<std::size_t>(needed), bufferChars - 1);
    std::vector<Char> buffer(kept + 1, Char(0));
    va_list printing;
    va_copy(printing, args);
    printLimited(buffer.data(), kept, format, printing);
    va_end(printing);
    // A full buffer gets no terminator from the limited formatter, so the length is passed
    // explicitly.
    return std::basic_string<Char>(buffer.data(), kept);
}

} // namespace

std::wstring formatCutV(std::size_t bufferChars, const wchar_t* format, va_list args)
{
    return formatCutImpl(bufferChars, format, args);
}

std::string formatCutV(std::size_t bufferChars, const char* format, va_list args)
{
    return formatCutImpl(bufferChars, format, args);
}

std::wstring formatCut(std::size_t bufferChars, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = formatCutImpl(bufferChars, format, args);
    va_end(args);
    return text;
}

std::string formatCut(std::size_t bufferChars, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatCutImpl(bufferChars, format, args);
    va_end(args);
    return text;
}

} // namespace kcl::detail
