// Copying texts into the caller's buffers, under the interface's capacity rule.
#pragma once

#include <string_view>

namespace kvp {

// True when a buffer of `capacity` characters holds the text and its terminator.
bool fits(std::wstring_view text, int capacity);

// Copies the text with its terminator; NullArgument, and nothing written, when the buffer is
// null or too small.
int copyText(std::wstring_view text, wchar_t* buffer, int capacity);

} // namespace kvp
