/*
 * Formats printf-style text for the debugger and cuts it at 249 characters, as vsnprintf keeps the
 * last of the 250 bytes for the terminator.
 */
#include "DebugText.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace usblink {

void debugText(const char* format, ...)
{
    char text[250];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    OutputDebugStringA(text);
}

std::string asciiText(std::wstring_view text)
{
    std::string result;
    for (wchar_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

} // namespace usblink
