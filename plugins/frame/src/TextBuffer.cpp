/*
 * Copies a text completely or not at all.
 */
#include "kvp/TextBuffer.h"

#include "kvp/Status.h"

#include <algorithm>

namespace kvp {

bool fits(std::wstring_view text, int capacity)
{
    // The sign test must come first: cast to size_t, -1 would pass as a huge capacity.
    return capacity > 0 && text.size() < static_cast<size_t>(capacity);
}

int copyText(std::wstring_view text, wchar_t* buffer, int capacity)
{
    if (buffer == nullptr || !fits(text, capacity))
        return NullArgument;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return Success;
}

} // namespace kvp
