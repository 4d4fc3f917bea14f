/*
 * Checks a packed DIB held in a byte vector, recolours it to the system colours and paints it into
 * a screen-compatible bitmap. describeDib has to succeed first, since the other two index the
 * block by its layout without checking again. The layout's header points into the block, so the
 * vector must not be resized or freed while the layout is in use.
 */
#include "SysColorDib.h"

#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace Zfw {
namespace Stingray {

namespace {

struct ColourPair {
    DWORD from; // as an RGBQUAD word: blue, green, red, 0
    DWORD to;
};

DWORD quadOf(COLORREF colour)
{
    // COLORREF keeps red in its low byte and a DIB word keeps blue there, so the two swap: RGB(1,
    // 2, 3) is 0x030201 and becomes 0x010203.
    return (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) | GetBValue(colour);
}

void systemColourMap(ColourPair (&map)[4])
{
    map[0] = {0x000000, quadOf(GetSysColor(COLOR_BTNTEXT))};
    map[1] = {0x808080, quadOf(GetSysColor(COLOR_BTNSHADOW))};
    map[2] = {0xC0C0C0, quadOf(GetSysColor(COLOR_BTNFACE))};
    map[3] = {0xFFFFFF, quadOf(GetSysColor(COLOR_BTNHIGHLIGHT))};
}

DWORD readWord(const BYTE* at)
{
    DWORD value;
    // Copied bytewise because the address need not be aligned for a DWORD.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeWord(BYTE* at, DWORD value)
{
    std::memcpy(at, &value, sizeof value);
}

bool mapWord(const ColourPair (&map)[4], DWORD& word)
{
    for (const ColourPair& pair : map) {
        // The whole word is compared, so a word whose fourth byte is not 0 stays as it is.
        // Returning at the first match keeps a new colour from being mapped a second time.
        if (word == pair.from) {
            word = pair.to;
            return true;
        }
    }
    return false;
}

bool fits(size_t offset, size_t length, size_t size)
{
    // Subtracts instead of adding, because offset + length could wrap: 4 + SIZE_MAX would come out
    // as 3 and pass.
    return offset <= size && length <= size - offset;
}

} // namespace

bool describeDib(const std::vector<BYTE>& block, DibLayout& layout)
{
    if (block.size() < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > block.size())
        return false;
    // A negative height, meaning rows stored top down, is accepted. INT32_MIN is not: its
    // magnitude, 2147483648, would not fit the int that createDibBitmap makes of the row count.
    if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN || header->biPlanes != 1)
        return false;
    const unsigned depth = header->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const bool bitFields = header->biCompression == BI_BITFIELDS;
    if (header->biCompression != BI_RGB && !(bitFields && (depth == 16 || depth == 32)))
        return false;

    size_t entries = header->biClrUsed;
    size_t extraWords = 0;
    if (depth <= 8) {
        const size_t possible = size_t(1) << depth;
        if (entries > possible)
            return false;
        // A count of 0 stands for the full palette, 16 entries at 4 bits.
        if (entries == 0)
            entries = possible;
    } else {
        // Bounds the count before it is multiplied into bytes below, so that product cannot
        // overflow.
        if (entries > block.size() / sizeof(RGBQUAD))
            return false;
        // Bit-field masks sit between a 40-byte header and the colour table.
        if (bitFields && header->biSize == sizeof(BITMAPINFOHEADER))
            extraWords = 3;
    }
    const size_t tableOffset = header->biSize;
    const size_t tableBytes = (entries + extraWords) * sizeof(RGBQUAD);
    if (!fits(tableOffset, tableBytes, block.size()))
        return false;

    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
    // words or 16 bytes. The 64-bit arithmetic keeps a large width from overflowing.
    const uint64_t stride = ((uint64_t(header->biWidth) * depth + 31) / 32) * 4;
    const uint64_t rows = uint64_t(std::llabs(header->biHeight));
    const size_t pixelOffset = tableOffset + tableBytes;
    const uint64_t available = block.size() - pixelOffset;
    // Dividing the space left avoids the product rows * stride, which could overflow.
    if (stride == 0 || rows > available / stride)
        return false;

    layout.header = header;
    layout.colourTableOffset = tableOffset + extraWords * sizeof(RGBQUAD);
    // Above 8 bits the colours sit in the pixels, so the table is not offered for mapping, though
    // pixelOffset still steps over it.
    layout.colourTableEntries = depth <= 8 ? entries : 0;
    layout.pixelOffset = pixelOffset;
    layout.stride = size_t(stride);
    layout.rows = size_t(rows);
    return true;
}

void mapSysColors(std::vector<BYTE>& block, const DibLayout& layout)
{
    ColourPair map[4];
    systemColourMap(map);
    const unsigned depth = layout.header->biBitCount;
    // Paletted pixels are indexes, so changing the table recolours the image and the pixels stay
    // untouched.
    if (depth <= 8) {
        BYTE* table = block.data() + layout.colourTableOffset;
        for (size_t i = 0; i < layout.colourTableEntries; ++i) {
            DWORD word = readWord(table + i * sizeof(RGBQUAD));
            if (mapWord(map, word))
                writeWord(table + i * sizeof(RGBQUAD), word);
        }
        return;
    }
    if (depth != 24 && depth != 32)
        return;
    const size_t bytesPerPixel = depth / 8;
    const size_t width = size_t(layout.header->biWidth);
    for (size_t row = 0; row < layout.rows; ++row) {
        BYTE* pixel = block.data() + layout.pixelOffset + row * layout.stride;
        for (size_t x = 0; x < width; ++x, pixel += bytesPerPixel) {
            // A 24-bit pixel is put together from three bytes; reading a word would take in the
            // next pixel's blue and could run past the block at the last one.
            DWORD word = depth == 32 ? readWord(pixel) : DWORD(pixel[0]) | (DWORD(pixel[1]) << 8) | (DWORD(pixel[2]) << 16);
            if (!mapWord(map, word))
                continue;
            if (depth == 32) {
                writeWord(pixel, word);
            } else {
                pixel[0] = BYTE(word);
                pixel[1] = BYTE(word >> 8);
                pixel[2] = BYTE(word >> 16);
            }
        }
    }
}

bool createDibBitmap(CBitmap& bitmap, const std::vector<BYTE>& block, const DibLayout& layout)
{
    const int width = layout.header->biWidth;
    const int height = int(layout.rows);
    HDC screen = ::GetDC(nullptr);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
    // monochrome result.
    HBITMAP handle = ::CreateCompatibleBitmap(screen, width, height);
    HDC memory = screen ? ::CreateCompatibleDC(screen) : nullptr;
    ::ReleaseDC(nullptr, screen);
    // From here the CBitmap owns the handle, so the failure path below deletes just the DC.
    if (handle)
        bitmap.Attach(handle);
    if (!handle || !memory) {
        if (memory)
            ::DeleteDC(memory);
        return false;
    }
    // The previous object is kept so that it can be selected back, which frees the bitmap from the
    // DC before the DC is deleted.
    HGDIOBJ old = ::SelectObject(memory, handle);
    ::StretchDIBits(memory, 0, 0, width, height, 0, 0, width, height, block.data() + layout.pixelOffset,
                    reinterpret_cast<const BITMAPINFO*>(block.data()), DIB_RGB_COLORS, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return true;
}

} // namespace Stingray
} // namespace Zfw
