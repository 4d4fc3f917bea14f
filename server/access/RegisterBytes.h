// Register values as the bytes they occupy in memory, in either byte order.
#pragma once

#include <oaidl.h>

#include <cstdint>

namespace CKavrel {

// Appends `count` bytes of the value (its low 8 x count bits; zero bytes above the fourth) to
// the VARIANT array, one VT_I4 element each, least significant first when `littleEndian`. A
// null array is created empty first; a count of 0 or less appends nothing.
void appendValueBytes(long count, std::uint32_t value, bool littleEndian, SAFEARRAY** array);

// The value of an array of byte elements (the low 8 bits of each), the first the least
// significant when `littleEndian`; bytes beyond the value's 32 bits fold onto the low bits
// (each byte's shift taken modulo 32). No bytes give 0.
std::uint32_t bytesToValue(SAFEARRAY* bytes, bool littleEndian);

} // namespace CKavrel
