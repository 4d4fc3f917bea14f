// printf-style formatting with the platform's own rules (%s is a wide text in the wide form,
// %S the other width), cut to a fixed buffer as the callers' message sizes demand.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace kcl::detail {

// Formats as into a buffer of `bufferChars` characters: at most bufferChars - 1 are kept.
// The V forms take the arguments of a caller's own variadic function.
std::wstring formatCutV(std::size_t bufferChars, const wchar_t* format, va_list args);
std::string formatCutV(std::size_t bufferChars, const char* format, va_list args);
std::wstring formatCut(std::size_t bufferChars, const wchar_t* format, ...);
std::string formatCut(std::size_t bufferChars, const char* format, ...);

} // namespace kcl::detail
