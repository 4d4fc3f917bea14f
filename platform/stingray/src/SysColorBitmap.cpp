/*
 * Loads a bitmap resource and replaces four fixed colours by the user's current system colours.
 * The picture is read out as 32-bit pixels, mapped in memory and written to a new DIB section,
 * which the caller's CBitmap then owns. The result does not follow later changes of the system
 * colours; it has to be loaded again.
 */
#include <stingray/ToolBarManager.h>

#include <algorithm>
#include <vector>

namespace stingray::foundation {

namespace {

struct ColorMap
{
    COLORREF from;
    int sysColor;
};

const ColorMap sysColorMap[] = {
    {RGB(0x00, 0x00, 0x00), COLOR_BTNTEXT},
    {RGB(0x80, 0x80, 0x80), COLOR_BTNSHADOW},
    {RGB(0xC0, 0xC0, 0xC0), COLOR_BTNFACE},
    {RGB(0xFF, 0xFF, 0xFF), COLOR_BTNHIGHLIGHT},
};

// A COLORREF as a 32-bit DIB pixel (blue, green, red, unused).
DWORD colorPixel(COLORREF color)
{
    // A COLORREF has red in its low byte, a DIB pixel blue: RGB(0x10, 0x20, 0x30) is 0x00302010
    // and becomes 0x00102030.
    return (static_cast<DWORD>(GetRValue(color)) << 16) | (static_cast<DWORD>(GetGValue(color)) << 8) | GetBValue(color);
}

} // namespace

BOOL SECLoadSysColorBitmap(CBitmap& bitmap, LPCSTR lpszResourceName)
{
    HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    HBITMAP loaded = static_cast<HBITMAP>(::LoadImageA(module, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded)
        return FALSE;
    BITMAP info{};
    ::GetObjectA(loaded, sizeof info, &info);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    HDC screen = ::GetDC(nullptr);
    const int lines = ::GetDIBits(screen, loaded, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
    ::DeleteObject(loaded);
    if (lines != info.bmHeight)
    {
        ::ReleaseDC(nullptr, screen);
        return FALSE;
    }
    for (DWORD& pixel : pixels)
        for (const ColorMap& map : sysColorMap)
            if ((pixel & 0xFFFFFF) == colorPixel(map.from))
            {
                pixel = colorPixel(::GetSysColor(map.sysColor));
                // Stops at the first match, so a replaced colour is not mapped a second time.
                break;
            }
    void* bits = nullptr;
    HBITMAP mapped = ::CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!mapped)
        return FALSE;
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    // The old bitmap goes only now, so a failed load leaves the caller's bitmap as it was.
    bitmap.DeleteObject();
    return bitmap.Attach(mapped);
}

} // namespace stingray::foundation
