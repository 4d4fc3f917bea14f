// The texts of a memory window's "StartMemory" and "EndMemory" properties.
#pragma once

#include <cstdint>
#include <string>

namespace CKavrel::memorywindow {

// "0x%x".
std::wstring hexText(std::uint32_t value);
// Hexadecimal after "0x" or "0X", else signed decimal; a text without a number is 0.
std::uint32_t lenientValue(const wchar_t* text);

} // namespace CKavrel::memorywindow
