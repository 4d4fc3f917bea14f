// The value descriptions the flash commands share with their aux twins and the fast writes.
#pragma once

#include "CommandImp.h"

namespace CKavrel::flashdesc {

// Highest 16-bit value, in line with the VT_UI2 conversions of the sector and the plain offset.
inline constexpr double kMaxUi2 = 65535.0;
// Highest three-byte value, 0xFFFFFF. It bounds the checksum's address and size, although the
// commands convert them as VT_UI4.
inline constexpr double kMaxAddress = 16777215.0;

inline constexpr ValueDescriptionFields id{.name = L"ID", .type = 1, .maxValue = kMaxUi2};
inline constexpr ValueDescriptionFields sector{.name = L"[Sector]", .type = 1, .maxValue = kMaxUi2, .isOptional = true};
inline constexpr ValueDescriptionFields crcAddress{.name = L"address", .type = 1, .maxValue = kMaxAddress};
inline constexpr ValueDescriptionFields crcSize{.name = L"size", .type = 1, .maxValue = kMaxAddress};
inline constexpr ValueDescriptionFields crc{.name = L"crc", .type = 1, .maxValue = kMaxUi2};
// One array element stands for one byte, hence the limit of 255.
inline constexpr ValueDescriptionFields image{.name = L"Filename", .type = 1, .maxValue = 255, .isArray = true, .allowEmpty = true};
inline constexpr ValueDescriptionFields offset{.name = L"[Address]", .type = 1, .maxValue = kMaxUi2, .isOptional = true};
// The full 32-bit range, 0xFFFFFFFF; the fast writes use it so that their offset can pass 65535.
inline constexpr ValueDescriptionFields wideOffset{.name = L"[Address]", .type = 1, .maxValue = 4294967295.0, .isOptional = true};

} // namespace CKavrel::flashdesc
