/*
 * Converts window bounds between 32-bit numbers and property texts without reporting bad input.
 */
#include "MemoryWindowText.h"

#include <cwchar>

namespace CKavrel::memorywindow {

std::wstring hexText(std::uint32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%x", value);
    return text;
}

std::uint32_t lenientValue(const wchar_t* text)
{
    if (!text)
        return 0;
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        return static_cast<std::uint32_t>(std::wcstoul(text + 2, nullptr, 16));
    // Signed parsing turns "-1" into 0xFFFFFFFF; it ends at the first character that is no digit,
    // so "12k" gives 12.
    return static_cast<std::uint32_t>(std::wcstol(text, nullptr, 10));
}

} // namespace CKavrel::memorywindow
