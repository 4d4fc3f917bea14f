// Debug texts to the debugger output, formatted into a buffer of 250 characters.
#pragma once

#include <string>
#include <string_view>

namespace usblink {

void debugText(const char* format, ...);

// A path or name for a debug text: characters beyond ASCII become '?'.
std::string asciiText(std::wstring_view text);

} // namespace usblink
