#pragma once

#include <afxwin.h>

#include <cstddef>
#include <vector>

namespace Zfw {
namespace Stingray {

// A packed DIB (info header, colour table or masks, pixels) checked against its own length.
struct DibLayout {
    const BITMAPINFOHEADER* header = nullptr;
    size_t colourTableOffset = 0; // bytes from the block's start
    size_t colourTableEntries = 0;
    size_t pixelOffset = 0;
    size_t stride = 0;
    size_t rows = 0;
};

// False for a block that is not a bitmap this loader draws: header shorter than 40 bytes or
// longer than the block, a width or height of 0, not one plane, a depth other than 1, 4, 8, 16,
// 24 or 32, a compression other than none (or bit fields at 16 and 32 bits), more palette
// colours than the depth allows, or a palette or pixel rows that end past the block.
bool describeDib(const std::vector<BYTE>& block, DibLayout& layout);

// Replaces black, 0x808080, 0xC0C0C0 and white (palette entries or 24/32-bit pixels) by the
// current button text, shadow, face and highlight colours; row padding is left alone.
void mapSysColors(std::vector<BYTE>& block, const DibLayout& layout);

// A screen-compatible bitmap holding the block's image; false when it cannot be made.
bool createDibBitmap(CBitmap& bitmap, const std::vector<BYTE>& block, const DibLayout& layout);

} // namespace Stingray
} // namespace Zfw
