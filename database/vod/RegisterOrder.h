// The order of a register block's registers in the compiled file: by address.
#pragma once

#include "vod/XmlModel.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vod {

// True when a property "ObjectType" of the object has the value "RegisterBlock".
bool is_register_block(const xmlObject& object);

// An "Address" value: two prefix characters ("0x"), then a hexadecimal 32-bit number.
std::optional<uint32_t> parse_register_address(std::wstring_view value);

// Sorts the members of `registers` by the "Address" of the object each member's uid names.
// Members without such an object or property follow the others in their order. Throws
// vod::Error for an address that is not a number.
void sort_registers(const xmlObject& block, xmlCollection& registers);

} // namespace vod
