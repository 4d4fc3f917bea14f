// The numbers the memory view's address box takes: decimal, else "0x" hexadecimal, both
// modulo 2^32, after leading white space.
#pragma once

#include <cstdint>
#include <optional>

namespace MemoryPane {

// "4096", " 0x1000" -> 4096; "12.5" -> 12; "0x", "12ab", "0x1G" -> none.
std::optional<uint32_t> parseAddressText(const char* text);

} // namespace MemoryPane
