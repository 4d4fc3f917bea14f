// The VARIANT arrays that carry image bytes: one element per byte, VT_UI1 for data and
// VT_EMPTY for a gap.
#pragma once

#include "MemoryImage.h"

#include <oaidl.h>

#include <cstdint>
#include <vector>

namespace CKavrel {

// One element as a byte and its mark: VT_EMPTY is the gap 0xFF; numbers of 0..255 are taken as
// they are; anything else goes through the automation conversion to VT_UI1. Throws
// EBuffer::notAByte when that fails.
void elementToByte(const VARIANT& element, std::uint8_t& byte, std::uint8_t& mark);

// The bytes and marks of a caller's array of VARIANT, from its lower bound.
struct ConvertedElements {
    long lowerBound = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> marks;
};

// All elements of the first dimension, or only the first `count` when count >= 0 (the array
// must hold that many: "Provide safe array size is too small." otherwise).
ConvertedElements convertElements(SAFEARRAY* array, long count = -1);

// A new array of the image's bytes in [lo, hi), lower bound lo.
SAFEARRAY* imageElements(const MemoryImage& image, std::uint32_t lo, std::uint32_t hi);

} // namespace CKavrel
