/*
 * Builds small BMP files in memory, some well formed and some damaged, and checks what
 * Miscellaneous::loadSysColorBitmapFromFile makes of them. makeBmp joins headers, palette and
 * pixels into one byte vector, load writes it to a temporary file and runs the loader on that, and
 * pixelAt reads a colour back from the resulting CBitmap. Expected colours come from GetSysColor,
 * so the tests hold under any system colour scheme. The last test feeds randomly altered files and
 * asks only that the loader returns.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Zfw/Stingray/Miscellaneous.h"

using Zfw::Stingray::Miscellaneous;

namespace {

typedef std::vector<BYTE> Bytes;

// Low byte first, as BMP stores its numbers: 0x4D42 goes out as 42 4D, the letters "BM".
void put16(Bytes& out, unsigned value) { out.push_back(BYTE(value)); out.push_back(BYTE(value >> 8)); }
void put32(Bytes& out, uint32_t value) { put16(out, value & 0xFFFF); put16(out, value >> 16); }

// A BMP file: file header, a 40-byte info header (biSize as given), palette words, pixel bytes.
Bytes makeBmp(int width, int height, unsigned depth, const std::vector<uint32_t>& palette, const Bytes& pixels,
              uint32_t clrUsed = 0, uint32_t headerSize = 40)
{
    // headerSize and clrUsed are only written into their fields; the layout stays 40 header bytes
    // and the palette as passed. That lets a test make the fields disagree with the data.
    Bytes info;
    put32(info, headerSize);
    put32(info, uint32_t(width));
    put32(info, uint32_t(height));
    put16(info, 1);
    put16(info, depth);
    put32(info, BI_RGB);
    put32(info, 0);
    put32(info, 2835);
    put32(info, 2835);
    put32(info, clrUsed);
    put32(info, 0);
    for (uint32_t word : palette)
        put32(info, word);
    info.insert(info.end(), pixels.begin(), pixels.end());
    Bytes file;
    put16(file, 0x4D42);
    put32(file, uint32_t(14 + info.size()));
    put32(file, 0);
    put32(file, uint32_t(14 + 40 + palette.size() * 4));
    file.insert(file.end(), info.begin(), info.end());
    return file;
}

class BitmapFile {
public:
    explicit BitmapFile(const Bytes& content)
    {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        char name[MAX_PATH];
        GetTempFileNameA(folder, "zsb", 0, name);
        path = name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    ~BitmapFile() { DeleteFileA(path.c_str()); }
    const char* name() const { return path.c_str(); }

private:
    std::string path;
};

bool load(const Bytes& content, CBitmap& bitmap)
{
    BitmapFile file(content);
    return Miscellaneous::loadSysColorBitmapFromFile(bitmap, file.name());
}

COLORREF pixelAt(CBitmap& bitmap, int x, int y)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap.m_hObject);
    COLORREF colour = GetPixel(memory, x, y);
    // A bitmap can be selected into one DC at a time, so it is taken out again before the DC goes
    // and the next call can select it.
    SelectObject(memory, old);
    DeleteDC(memory);
    return colour;
}

// 4-bit pixels: every pixel takes palette index `index`.
Bytes fourBitRows(int width, int height, BYTE index)
{
    // Rows are padded to whole 4-byte words: 8 pixels take 32 bits and give (32 + 31) / 32 * 4 = 4
    // bytes, so 8 rows make 32 bytes.
    const size_t stride = ((size_t(width) * 4 + 31) / 32) * 4;
    return Bytes(stride * size_t(height), BYTE(index << 4 | index));
}

std::vector<uint32_t> sixteenColours()
{
    // Palette words are 0x00RRGGBB. The filler 0x112233 is a colour the loader is expected to
    // leave as it is.
    std::vector<uint32_t> palette(16, 0x112233);
    palette[0] = 0x000000;
    palette[7] = 0xC0C0C0;
    palette[8] = 0x808080;
    palette[15] = 0xFFFFFF;
    return palette;
}

} // namespace

TEST(SysColorBitmapTest, LightGreyOfSixteenColourPaletteBecomesButtonFace)
{
    CBitmap bitmap;
    ASSERT_TRUE(load(makeBmp(8, 8, 4, sixteenColours(), fourBitRows(8, 8, 7)), bitmap));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pixelAt(bitmap, 3, 3));
}

TEST(SysColorBitmapTest, TwentyFourBitMapsPixelsButNotPadding)
{
    // 10 pixels of 3 bytes: rows of 30 bytes padded to 32; the padding holds bytes that would
    // map if they were read as a pixel.
    const int width = 10, height = 2;
    Bytes pixels;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const BYTE grey = x % 2 ? 0x80 : 0xC0;
            pixels.insert(pixels.end(), {grey, grey, grey});
        }
        // Read without the row stride, bytes 30 to 32 would be these two and the next row's first
        // 0xC0, which together make a light grey pixel, and the rest of that row would shift.
        pixels.insert(pixels.end(), {0xC0, 0xC0});
    }
    Bytes file = makeBmp(width, height, 24, {}, pixels);
    const Bytes before = file;
    CBitmap bitmap;
    ASSERT_TRUE(load(file, bitmap));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pixelAt(bitmap, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), pixelAt(bitmap, 1, 1));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), pixelAt(bitmap, 9, 0));
    EXPECT_EQ(before, file);
}

TEST(SysColorBitmapTest, TopDownImageKeepsItsRowOrder)
{
    // Two rows, the first (top, since the height is negative) black, the second 0x112233.
    Bytes pixels = {0, 0, 0, 0, 0x33, 0x22, 0x11, 0};
    CBitmap bitmap;
    // One 3-byte pixel padded to 4 bytes makes a row. If the rows were flipped, 0x112233 would
    // stand at y = 0.
    ASSERT_TRUE(load(makeBmp(1, -2, 24, {}, pixels), bitmap));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), pixelAt(bitmap, 0, 0));
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), pixelAt(bitmap, 0, 1));
}

TEST(SysColorBitmapTest, MalformedFilesAreRefused)
{
    const Bytes good = makeBmp(8, 8, 4, sixteenColours(), fourBitRows(8, 8, 7));
    Bytes twentyBytes(good.begin(), good.begin() + 20);
    // clrUsed 0 at depth 4 means 16 entries, so the palette would end at byte 118, yet this file
    // has only 70 bytes.
    Bytes shortPalette = makeBmp(8, 8, 4, std::vector<uint32_t>(4, 0), {});
    Bytes morePaletteThanDepth = makeBmp(8, 8, 4, sixteenColours(), fourBitRows(8, 8, 7), 17);
    Bytes oversizedHeader = makeBmp(8, 8, 4, sixteenColours(), fourBitRows(8, 8, 7), 0, 0x7FFFFFF0);
    Bytes shortPixels(good.begin(), good.end() - 1);
    Bytes zeroWidth = makeBmp(0, 8, 24, {}, {});
    // A row would take 0x7FFFFFFF * 4 = 0x1FFFFFFFC bytes, more than 32 bits can hold, against 64
    // bytes of pixels.
    Bytes hugeRows = makeBmp(0x7FFFFFFF, 0x7FFFFFFF, 32, {}, Bytes(64, 0));
    Bytes notBm = good;
    notBm[0] = 'X';
    Bytes oddDepth = makeBmp(8, 8, 3, {}, Bytes(64, 0));

    struct Case { const char* what; const Bytes* content; } cases[] = {
        {"a 20-byte file", &twentyBytes}, {"a short palette", &shortPalette},
        {"biClrUsed above the depth", &morePaletteThanDepth}, {"an oversized header", &oversizedHeader},
        {"pixels cut short", &shortPixels}, {"zero width", &zeroWidth}, {"rows past the file", &hugeRows},
        {"no BM signature", &notBm}, {"a 3-bit depth", &oddDepth},
    };
    for (const Case& c : cases) {
        CBitmap bitmap;
        EXPECT_FALSE(load(*c.content, bitmap)) << c.what;
    }
    CBitmap missing;
    EXPECT_FALSE(Miscellaneous::loadSysColorBitmapFromFile(missing, "C:\\no\\such\\toolbar.bmp"));
}

TEST(SysColorBitmapTest, ShortPaletteWithMatchingClrUsedIsDrawn)
{
    // biClrUsed 4 of 16: the pixels start after the four entries.
    std::vector<uint32_t> palette = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    CBitmap bitmap;
    // 0x22 is index 2 twice, the light grey entry. The pixels start at 14 + 40 + 16 = 70; counting
    // sixteen entries would look for them at 118, past the end of the 74-byte file.
    ASSERT_TRUE(load(makeBmp(8, 1, 4, palette, Bytes(4, 0x22), 4), bitmap));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pixelAt(bitmap, 5, 0));
}

TEST(SysColorBitmapTest, SeededMutationsLoadOrFailCleanly)
{
    const Bytes seeds[] = {makeBmp(8, 8, 4, sixteenColours(), fourBitRows(8, 8, 7)),
                           makeBmp(3, 3, 24, {}, Bytes(36, 0xC0)), makeBmp(2, 2, 8, std::vector<uint32_t>(256, 0x808080), Bytes(8, 1))};
    // The fixed seed repeats the same mutations on each run, so a failing round can be reproduced.
    std::mt19937 random(0x5EC7);
    for (int round = 0; round < 300; ++round) {
        Bytes content = seeds[round % 3];
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % content.size();
            switch (random() % 3) {
            case 0: content[at] = BYTE(random()); break;
            case 1: content.resize(at); break;
            default: content[at] ^= BYTE(1u << (random() % 8)); break;
            }
            // A cut at position 0 empties the content, and the next random() % content.size()
            // would divide by zero.
            if (content.empty())
                break;
        }
        CBitmap bitmap;
        // The result is ignored because an altered file may still be a valid bitmap.
        load(content, bitmap);
    }
    SUCCEED();
}
