#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "zfw/ctrl/ImageStamps.h"

using Zfw::Ctrl::ImageStamps;

namespace {

constexpr int kSide = 16;
constexpr int kWidth = 40;
constexpr int kHeight = 24;

// A 32-bit DIB section, its pixels readable.
class Canvas {
public:
    Canvas()
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        // Stripes, so that a transparent pixel shows what lay under it.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                m_bits[y * kWidth + x] = (x + y) % 3 == 0 ? 0x00336699 : 0x00F0E0D0;
        SetTextColor(m_dc, RGB(10, 20, 30));
        SetBkColor(m_dc, RGB(200, 100, 50));
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    std::vector<DWORD> pixels() const
    {
        GdiFlush();
        std::vector<DWORD> all(m_bits, m_bits + kWidth * kHeight);
        for (DWORD& pixel : all)
            pixel &= 0xFFFFFF;
        return all;
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// An image of kSide square: a frame of one colour around a square of another, the rest in the
// key colour that a masked list makes transparent.
HBITMAP squareImage(COLORREF frame, COLORREF inner, COLORREF key, int bits, BYTE alpha)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    DWORD* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
    const auto rgb = [](COLORREF colour) {
        return static_cast<DWORD>(GetRValue(colour)) << 16 | static_cast<DWORD>(GetGValue(colour)) << 8 |
               GetBValue(colour);
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
            const bool inside = x > 2 && x < 13 && y > 2 && y < 13;
            const COLORREF colour = edge ? frame : inside ? inner : key;
            pixels[y * kSide + x] = rgb(colour) | (bits == 32 && (edge || inside) ? DWORD(alpha) << 24 : 0);
        }
    return bitmap;
}

struct ListCase {
    const char* what;
    UINT flags;
    COLORREF background; // CLR_NONE: none set
    BYTE alpha;          // of the 32-bit images' opaque pixels
};

HIMAGELIST makeList(const ListCase& list)
{
    HIMAGELIST images = ImageList_Create(kSide, kSide, list.flags, 2, 0);
    const bool deep = (list.flags & 0xFE) == ILC_COLOR32;
    const COLORREF key = RGB(255, 0, 255);
    for (const auto& [frame, inner] : {std::pair{RGB(200, 0, 0), RGB(0, 160, 0)}, std::pair{RGB(0, 0, 200), RGB(250, 250, 0)}}) {
        HBITMAP bitmap = squareImage(frame, inner, key, deep ? 32 : 24, list.alpha);
        if (list.flags & ILC_MASK)
            ImageList_AddMasked(images, bitmap, key);
        else
            ImageList_Add(images, bitmap, nullptr);
        DeleteObject(bitmap);
    }
    if (list.background != CLR_NONE)
        ImageList_SetBkColor(images, list.background);
    return images;
}

void drawThroughList(HIMAGELIST images, int index, HDC dc, int x, int y, int width, int height, int sourceX,
                     int sourceY)
{
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = images;
    params.i = index;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    params.cx = width;
    params.cy = height;
    params.xBitmap = sourceX;
    params.yBitmap = sourceY;
    params.rgbBk = CLR_DEFAULT;
    params.rgbFg = CLR_DEFAULT;
    params.fStyle = ILD_NORMAL;
    params.dwRop = SRCCOPY;
    ImageList_DrawIndirect(&params);
}

// Every kind of list, every image, whole and in part, drawn twice over striped ground: the
// pixels equal the list's own drawing, and the DC's colours are left as they were.
TEST(ImageStamps, DrawWhatTheListDraws)
{
    const ListCase lists[] = {
        {"masked", ILC_COLOR24 | ILC_MASK, CLR_NONE, 0},
        {"masked, screen format", ILC_COLORDDB | ILC_MASK, CLR_NONE, 0},
        {"masked with a background colour", ILC_COLOR24 | ILC_MASK, RGB(0, 90, 90), 0},
        {"unmasked", ILC_COLOR24, CLR_NONE, 0},
        {"32 bits without alpha", ILC_COLOR32 | ILC_MASK, CLR_NONE, 0},
        {"32 bits with alpha", ILC_COLOR32, CLR_NONE, 128},
    };
    struct Part {
        int index, x, y, width, height, sourceX, sourceY;
    };
    const Part parts[] = {
        {0, 3, 4, kSide, kSide, 0, 0},
        {1, 20, 2, kSide, kSide, 0, 0},
        {1, 5, 6, 9, 7, 3, 4},       // a part of the image, as a narrow slot cuts it
        {0, 30, 10, kSide, kSide, 0, 0}, // beyond the right edge
        {5, 2, 2, kSide, kSide, 0, 0},   // no such image: nothing drawn
        {-1, 2, 2, kSide, kSide, 0, 0},
    };
    for (const ListCase& list : lists) {
        SCOPED_TRACE(list.what);
        HIMAGELIST images = makeList(list);
        ImageStamps stamps;
        for (int round = 0; round < 2; ++round)
            for (const Part& part : parts) {
                SCOPED_TRACE("image " + std::to_string(part.index) + " at " + std::to_string(part.x) + ", round " +
                             std::to_string(round));
                Canvas expected, actual;
                drawThroughList(images, part.index, expected.dc(), part.x, part.y, part.width, part.height,
                                part.sourceX, part.sourceY);
                stamps.draw(images, part.index, actual.dc(), part.x, part.y, part.width, part.height, part.sourceX,
                            part.sourceY);
                EXPECT_EQ(expected.pixels(), actual.pixels());
                EXPECT_EQ(RGB(10, 20, 30), GetTextColor(actual.dc()));
                EXPECT_EQ(RGB(200, 100, 50), GetBkColor(actual.dc()));
            }
        ImageList_Destroy(images);
    }
}

// Each image is stamped once; a list that changes (another list, an image added, a new
// background colour) is stamped again, and so is one attached again after an image was
// replaced in place.
TEST(ImageStamps, MadeOncePerImageAndAgainWhenTheListChanges)
{
    const ListCase masked{"masked", ILC_COLOR24 | ILC_MASK, CLR_NONE, 0};
    HIMAGELIST images = makeList(masked);
    ImageStamps stamps;
    Canvas canvas;
    const auto draw = [&](HIMAGELIST list, int index) {
        stamps.draw(list, index, canvas.dc(), 0, 0, kSide, kSide, 0, 0);
    };
    draw(images, 0);
    draw(images, 0);
    draw(images, 1);
    draw(images, 0);
    EXPECT_EQ(2, stamps.stampsMade());

    HBITMAP more = squareImage(RGB(1, 2, 3), RGB(4, 5, 6), RGB(255, 0, 255), 24, 0);
    ImageList_AddMasked(images, more, RGB(255, 0, 255));
    draw(images, 0);
    EXPECT_EQ(3, stamps.stampsMade());

    ImageList_SetBkColor(images, RGB(9, 9, 9));
    draw(images, 0);
    EXPECT_EQ(4, stamps.stampsMade());

    // Replaced in place: drawn anew once the stamps are cleared.
    HBITMAP other = squareImage(RGB(90, 0, 90), RGB(0, 0, 0), RGB(255, 0, 255), 24, 0);
    ImageList_Replace(images, 0, other, nullptr);
    stamps.clear();
    Canvas expected, actual;
    drawThroughList(images, 0, expected.dc(), 1, 1, kSide, kSide, 0, 0);
    stamps.draw(images, 0, actual.dc(), 1, 1, kSide, kSide, 0, 0);
    EXPECT_EQ(expected.pixels(), actual.pixels());

    HIMAGELIST second = makeList(masked);
    draw(second, 0);
    EXPECT_EQ(2, stamps.stampsMade());
    DeleteObject(more);
    DeleteObject(other);
    ImageList_Destroy(second);
    ImageList_Destroy(images);
}

} // namespace
