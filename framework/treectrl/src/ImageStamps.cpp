/*
 * Draws image list pictures from ready-made bitmaps, called stamps. draw() asks prepare() whether
 * the list suits stamps, takes one from stamp(), which makes it on first use, and blits it,
 * through a mask where the list has transparent pixels. Blended images and stamps that could not
 * be made are drawn by the image list itself. The stamps belong to one state of one list:
 * prepare() drops them when the handle, count, size or background colour changes.
 */
#include "zfw/ctrl/ImageStamps.h"

#include <algorithm>
#include <vector>

namespace Zfw::Ctrl {

namespace {

// A memory DC with a bitmap of its own selected; the DC's first bitmap is put back before both go.
class Picture {
public:
    // A bitmap of the screen's format, or a monochrome one.
    Picture(int width, int height, bool monochrome)
    {
        HDC screen = ::GetDC(nullptr);
        m_dc = ::CreateCompatibleDC(screen);
        // The colour bitmap is made from the screen DC, since a fresh memory DC holds a monochrome
        // bitmap and would yield monochrome ones.
        m_bitmap = monochrome ? ::CreateBitmap(width, height, 1, 1, nullptr) : ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        if (m_dc && m_bitmap)
            m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture()
    {
        if (m_previous)
            ::SelectObject(m_dc, m_previous);
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
        if (m_dc)
            ::DeleteDC(m_dc);
    }

    // True only when the DC and the bitmap were both made and the selection worked, as m_previous
    // is set last.
    bool valid() const { return m_previous != nullptr; }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// An opaque ExtTextOut without text paints the rectangle in the background colour, so no brush has
// to be made and freed.
void fill(HDC dc, int width, int height, COLORREF colour)
{
    RECT rect{0, 0, width, height};
    const COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

bool drawImage(HIMAGELIST images, int index, HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
               UINT style)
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
    // CLR_DEFAULT takes the list's own background colour; a list set to CLR_NONE is thus drawn
    // with its transparent pixels left out.
    params.rgbBk = CLR_DEFAULT;
    params.rgbFg = CLR_DEFAULT;
    params.fStyle = style;
    params.dwRop = SRCCOPY;
    return ImageList_DrawIndirect(&params) != FALSE;
}

// Whether any pixel of a 32-bit image carries an alpha value: the list then blends it.
bool hasAlpha(HIMAGELIST images, int index)
{
    IMAGEINFO info{};
    // Each failure in here answers true, which sends the image to the list's own drawing.
    if (!ImageList_GetImageInfo(images, index, &info))
        return true;
    BITMAP bits{};
    if (!::GetObjectA(info.hbmImage, sizeof bits, &bits) || bits.bmWidth <= 0 || bits.bmHeight <= 0)
        return true;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = bits.bmWidth;
    // A negative height asks for rows from the top down, so that they match info.rcImage. Rows of
    // 32-bit pixels have no padding, so a pixel is at row * width + column.
    format.bmiHeader.biHeight = -bits.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(bits.bmWidth) * static_cast<size_t>(bits.bmHeight));
    HDC screen = ::GetDC(nullptr);
    const int lines = ::GetDIBits(screen, info.hbmImage, 0, static_cast<UINT>(bits.bmHeight), pixels.data(), &format,
                                  DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (lines != bits.bmHeight)
        return true;
    // The bitmap may hold many images, so only this one's rectangle is searched, cut to the
    // bitmap's size. The shift leaves the top byte: 0x80FF0000 gives 0x80 and counts, 0x00FF0000
    // gives 0.
    const RECT& area = info.rcImage;
    for (LONG row = std::max<LONG>(area.top, 0); row < std::min<LONG>(area.bottom, bits.bmHeight); ++row)
        for (LONG column = std::max<LONG>(area.left, 0); column < std::min<LONG>(area.right, bits.bmWidth); ++column)
            if (pixels[static_cast<size_t>(row) * static_cast<size_t>(bits.bmWidth) + static_cast<size_t>(column)] >> 24)
                return true;
    return false;
}

} // namespace

// The image drawn over black; with a mask (white where the image is transparent) unless it
// covers its whole square.
struct ImageStamps::Stamp {
    Stamp(int width, int height, bool masked) : image(width, height, false)
    {
        if (masked)
            mask = std::make_unique<Picture>(width, height, true);
    }
    Picture image;
    // Null for an opaque image, which draw() copies in a single blit.
    std::unique_ptr<Picture> mask;
};

ImageStamps::ImageStamps() = default;

ImageStamps::~ImageStamps() = default;

void ImageStamps::clear()
{
    m_stamps.clear();
    m_list = nullptr;
    // No list has a count of -1, so the next prepare() starts afresh.
    m_count = -1;
    m_made = 0;
}

bool ImageStamps::prepare(HIMAGELIST images)
{
    const int count = ImageList_GetImageCount(images);
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    const COLORREF background = ImageList_GetBkColor(images);
    // A picture replaced in place changes none of these values, so its old stamp stays in use
    // until clear() is called.
    if (images == m_list && count == m_count && width == m_width && height == m_height && background == m_background)
        return !m_throughList;
    m_stamps.clear();
    m_list = images;
    m_count = count;
    m_width = width;
    m_height = height;
    m_background = background;
    IMAGEINFO info{};
    BITMAP bits{};
    // The tests stop at the first that holds, so an empty list is not asked for image 0, and info
    // and bits stay zeroed.
    m_throughList = count <= 0 || width <= 0 || height <= 0 || !ImageList_GetImageInfo(images, 0, &info) ||
                    !::GetObjectA(info.hbmImage, sizeof bits, &bits);
    m_deep = bits.bmBitsPixel >= 32;
    // A background colour of the list fills the masked pixels: the image is then opaque.
    m_masked = info.hbmMask != nullptr && background == CLR_NONE;
    return !m_throughList;
}

const ImageStamps::Stamp* ImageStamps::stamp(HIMAGELIST images, int index)
{
    const auto known = m_stamps.find(index);
    if (known != m_stamps.end())
        return known->second.get();
    if (m_deep && hasAlpha(images, index)) {
        // The null entry remembers the answer, so the pixels are scanned once per image and not at
        // each draw.
        m_stamps.emplace(index, nullptr);
        return nullptr;
    }
    auto made = std::make_unique<Stamp>(m_width, m_height, m_masked);
    // Nothing is stored on a failure, so the next draw of this image tries again.
    if (!made->image.valid() || (made->mask && !made->mask->valid()))
        return nullptr;
    // The black ground matters for the OR in draw(): transparent pixels stay 0 and add nothing.
    fill(made->image.dc(), m_width, m_height, RGB(0, 0, 0));
    if (!drawImage(images, index, made->image.dc(), 0, 0, m_width, m_height, 0, 0, ILD_NORMAL))
        return nullptr;
    if (made->mask) {
        fill(made->mask->dc(), m_width, m_height, RGB(255, 255, 255));
        if (!drawImage(images, index, made->mask->dc(), 0, 0, m_width, m_height, 0, 0, ILD_MASK))
            return nullptr;
    }
    ++m_made;
    return m_stamps.emplace(index, std::move(made)).first->second.get();
}

void ImageStamps::draw(HIMAGELIST images, int index, HDC dc, int x, int y, int width, int height, int sourceX,
                       int sourceY)
{
    const Stamp* made = nullptr;
    // prepare() has to run before the index is compared, since it brings m_count up to date.
    if (images && prepare(images) && index >= 0 && index < m_count && sourceX >= 0 && sourceY >= 0)
        made = stamp(images, index);
    if (!made) {
        drawImage(images, index, dc, x, y, width, height, sourceX, sourceY, ILD_NORMAL);
        return;
    }
    // Cuts the request to what the image has: for an image 16 pixels wide, sourceX 4 and width 20
    // give 12.
    width = std::min(width, m_width - sourceX);
    height = std::min(height, m_height - sourceY);
    if (width <= 0 || height <= 0)
        return;
    // A masked image takes two blits. Where the mask is white, AND keeps the destination pixel and
    // OR with 0 leaves it; where it is black, AND clears the pixel to 0 and OR puts the image's
    // colour in.
    if (!made->mask) {
        ::BitBlt(dc, x, y, width, height, made->image.dc(), sourceX, sourceY, SRCCOPY);
        return;
    }
    // A monochrome source takes the destination's text colour for 0 and background for 1.
    const COLORREF text = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = ::SetBkColor(dc, RGB(255, 255, 255));
    ::BitBlt(dc, x, y, width, height, made->mask->dc(), sourceX, sourceY, SRCAND);
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    ::BitBlt(dc, x, y, width, height, made->image.dc(), sourceX, sourceY, SRCPAINT);
}

} // namespace Zfw::Ctrl
