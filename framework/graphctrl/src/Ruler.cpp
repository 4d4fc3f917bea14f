/*
 * Draws a top and a left ruler with ticks, labels, a highlighted band and a position marker. Each
 * Ruler paints into its own memory bitmap and copies the finished image to the target in one go.
 * Before create has run, draw does nothing, while sizes, bands and settings are stored and used
 * later. RulersPair prepares the fonts and hands the values to both rulers.
 */
#include "zfw/graph/Ruler.h"

#include <algorithm>
#include <cstdio>

namespace Zfw::Graph {

namespace {

constexpr long Thickness = Ruler::ms_THICKNESS_18;
constexpr COLORREF LabelColour = 0x00C000;
// Where a tick starts, counted from the outer edge, by its index modulo 8.
constexpr long TickDepth[8] = {0, 14, 9, 14, 4, 14, 9, 14};

// An opaque text call with no text paints just the rectangle in the background colour, so no brush
// has to be created.
void fill(HDC dc, const RECT& rect, COLORREF colour)
{
    COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

} // namespace

Ruler::Ruler(bool vertical) : m_vertical(vertical) {}

Ruler::~Ruler() { releaseGdi(); }

void Ruler::releaseGdi()
{
    // The first bitmaps and font are known only after create, so without it there is nothing to
    // put back.
    if (!m_created)
        return;
    ::SelectObject(m_imageDC, m_firstBitmap);
    ::SelectObject(m_imageDC, m_firstFont);
    ::SelectObject(m_pixelDC, m_firstPixelBitmap);
    // GDI does not delete an object that is selected into a context, so the original ones went
    // back in above before anything is destroyed.
    m_imageDC.DeleteDC();
    m_pixelDC.DeleteDC();
    m_image.DeleteObject();
    m_pixel.DeleteObject();
    m_font.DeleteObject();
    m_tickPen.DeleteObject();
    m_markerPen.DeleteObject();
    m_created = false;
}

void Ruler::create(CDC* dc, CFont* font)
{
    // Makes a repeated create possible: the wrappers must be empty before new handles are
    // attached.
    releaseGdi();
    m_imageDC.CreateCompatibleDC(dc);
    m_pixelDC.CreateCompatibleDC(dc);
    m_firstBitmap = nullptr;
    // A bitmap compatible with the caller's context, not with the fresh memory one (monochrome).
    m_image.Attach(::CreateCompatibleBitmap(dc->GetSafeHdc(), std::max(m_vertical ? m_drawnThickness : m_length, 1L),
                                            std::max(m_vertical ? m_length : m_drawnThickness, 1L)));
    // The bitmap the context came with is kept so that releaseGdi can select it again.
    m_firstBitmap = ::SelectObject(m_imageDC, m_image);
    m_pixel.Attach(::CreateCompatibleBitmap(dc->GetSafeHdc(), 1, 1));
    m_firstPixelBitmap = ::SelectObject(m_pixelDC, m_pixel);
    LOGFONTA description{};
    if (font && font->GetSafeHandle())
        font->GetLogFont(&description);
    // The ruler makes its own font from the description, so the caller's font may go away
    // afterwards. Without a usable font the zeroed description leaves the choice to GDI.
    m_font.CreateFontIndirect(&description);
    m_firstFont = ::SelectObject(m_imageDC, m_font);
    m_tickPen.CreatePen(PS_SOLID, 1, m_settings.ticks);
    m_markerPen.CreatePen(PS_SOLID, 1, m_settings.marker);
    m_created = true;
}

void Ruler::resize(long first, long second)
{
    // The arguments are width and height: a horizontal ruler runs along the first, a vertical one
    // along the second. The other side is capped at Thickness and becomes smaller in a smaller
    // window.
    m_length = m_vertical ? second : first;
    m_drawnThickness = std::min(m_vertical ? first : second, Thickness);
    if (!m_created)
        return;
    // The image of the ruler's new size, compatible with the screen.
    HDC screen = ::GetDC(nullptr);
    long width = m_vertical ? m_drawnThickness : m_length, height = m_vertical ? m_length : m_drawnThickness;
    // Each side is at least 1, because a zero size would not give a bitmap in the screen's colour
    // format.
    HBITMAP fresh = ::CreateCompatibleBitmap(screen, std::max(width, 1L), std::max(height, 1L));
    ::ReleaseDC(nullptr, screen);
    ::SelectObject(m_imageDC, fresh);
    // The old image can be deleted only now that the fresh one has taken its place in the context.
    // m_firstBitmap stays as it was, since it must remain the context's original bitmap.
    m_image.DeleteObject();
    m_image.Attach(fresh);
}

void Ruler::setBand(bool shown, long start, long end)
{
    m_bandShown = shown;
    m_bandStart = start;
    m_bandEnd = end;
}

void Ruler::setSettings(const RulerSettings& settings)
{
    // The colours are compared before m_settings is overwritten. Pens are rebuilt only on a
    // change, and can be deleted here because the drawing code deselects them when done.
    bool tickChanged = settings.ticks != m_settings.ticks, markerChanged = settings.marker != m_settings.marker;
    m_settings = settings;
    if (!m_created)
        return;
    if (tickChanged) {
        m_tickPen.DeleteObject();
        m_tickPen.CreatePen(PS_SOLID, 1, m_settings.ticks);
    }
    if (markerChanged) {
        m_markerPen.DeleteObject();
        m_markerPen.CreatePen(PS_SOLID, 1, m_settings.marker);
    }
}

void Ruler::drawTicks()
{
    HDC dc = m_imageDC;
    // Pixels between ticks, rounded down: a unit of 10 at zoom 100 gives 10, at zoom 33 it gives
    // 3, and at zoom 5 it gives 0, which would divide by zero below.
    unsigned long step = m_zoom * static_cast<unsigned long>(std::max(m_settings.unit, 0L)) / 100;
    if (step == 0)
        return; // too small a zoom: no ticks
    HGDIOBJ previousPen = ::SelectObject(dc, m_tickPen);
    COLORREF previousText = ::SetTextColor(dc, LabelColour);
    int previousMode = ::SetBkMode(dc, TRANSPARENT);
    long s = static_cast<long>(step);
    long offset = std::max(m_offset, 0L);
    // Rounds up to the first tick at or after the scroll offset. With offset 25 and step 10 the
    // index is 3, so p is 30 - 25 = 5 and the tick lands 5 pixels past Thickness.
    long index = (offset + s - 1) / s;
    for (long p = index * s - offset; Thickness + p <= m_length; p += s, ++index) {
        long at = Thickness + p, depth = TickDepth[index % 8];
        if (m_vertical) {
            ::MoveToEx(dc, depth, at, nullptr);
            ::LineTo(dc, Thickness, at);
        } else {
            ::MoveToEx(dc, at, depth, nullptr);
            ::LineTo(dc, at, Thickness);
        }
        // Even ticks carry a number in unscaled units: index 4 with a unit of 10 reads 40 at any
        // zoom.
        if (index % 2 == 0) {
            char label[24];
            int length = std::snprintf(label, sizeof(label), "%ld", index * m_settings.unit);
            if (m_vertical)
                ::TextOutA(dc, 0, at - ms_LABEL_OFFSET_3, label, length);
            else
                ::TextOutA(dc, at + ms_LABEL_OFFSET_3, 0, label, length);
        }
    }
    ::SetBkMode(dc, previousMode);
    ::SetTextColor(dc, previousText);
    ::SelectObject(dc, previousPen);
}

void Ruler::draw(CDC* target)
{
    if (!m_created || !target)
        return;
    HDC dc = m_imageDC;
    RECT whole = m_vertical ? RECT{0, 0, m_drawnThickness, m_length} : RECT{0, 0, m_length, m_drawnThickness};
    // Later steps paint over earlier ones: background, band, ticks and labels, then the marker.
    fill(dc, whole, m_settings.background);
    if (m_bandShown) {
        // The band is cut off at Thickness to keep the corner square free; if nothing remains of
        // it, it is not painted.
        long from = std::max(m_bandStart, Thickness);
        RECT band = m_vertical ? RECT{0, from, Thickness, m_bandEnd} : RECT{from, 0, m_bandEnd, Thickness};
        if (from < m_bandEnd)
            fill(dc, band, m_settings.band);
    }
    drawTicks();
    // A marker inside the corner square, or a negative one, is not shown.
    if (m_marker >= Thickness) {
        HGDIOBJ previous = ::SelectObject(dc, m_markerPen);
        if (m_vertical) {
            ::MoveToEx(dc, 0, m_marker, nullptr);
            ::LineTo(dc, Thickness, m_marker);
        } else {
            ::MoveToEx(dc, m_marker, 0, nullptr);
            ::LineTo(dc, m_marker, Thickness);
        }
        ::SelectObject(dc, previous);
    }
    ::BitBlt(*target, 0, 0, whole.right, whole.bottom, dc, 0, 0, SRCCOPY);
}

// ---- the pair

void RulersPair::create(CDC* dc)
{
    LOGFONTA description{};
    description.lfHeight = Thickness - Thickness / 3;
    // Angles are in tenths of a degree, so 900 turns the text by a quarter turn for the left
    // ruler.
    description.lfEscapement = description.lfOrientation = 900;
    description.lfWeight = FW_DONTCARE;
    description.lfCharSet = OEM_CHARSET;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH;
    CFont requested;
    requested.CreateFontIndirect(&description);
    // The font as realised, read back from a context that has it selected.
    HDC scratch = ::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr);
    HGDIOBJ previous = ::SelectObject(scratch, requested);
    LOGFONTA realised{};
    ::GetObjectA(::GetCurrentObject(scratch, OBJ_FONT), sizeof(realised), &realised);
    ::SelectObject(scratch, previous);
    ::DeleteDC(scratch);
    m_turnedFont.DeleteObject();
    m_uprightFont.DeleteObject();
    m_turnedFont.CreateFontIndirect(&realised);
    // The upright font starts from the same realised description with the angle removed, so both
    // rulers share face and size.
    realised.lfEscapement = realised.lfOrientation = 0;
    m_uprightFont.CreateFontIndirect(&realised);
    m_top.create(dc, &m_uprightFont);
    m_left.create(dc, &m_turnedFont);
}

void RulersPair::resize(long cx, long cy)
{
    m_top.resize(cx, cy);
    m_left.resize(cy, cy);
}

void RulersPair::setZoom(unsigned long percent)
{
    m_top.setZoom(percent);
    m_left.setZoom(percent);
}

void RulersPair::setMarkers(long x, long y)
{
    m_top.setMarker(x);
    m_left.setMarker(y);
}

void RulersPair::setBands(bool shown, long xStart, long xEnd, long yStart, long yEnd)
{
    m_top.setBand(shown, xStart, xEnd);
    m_left.setBand(shown, yStart, yEnd);
}

void RulersPair::setSettings(const RulerSettings* top, const RulerSettings* left)
{
    // A null pointer leaves that ruler's settings unchanged.
    if (top)
        m_top.setSettings(*top);
    if (left)
        m_left.setSettings(*left);
}

void RulersPair::draw(CDC* target)
{
    if (!m_shown)
        return;
    // Both images cover the corner square; the left ruler is drawn last and wins there.
    m_top.draw(target);
    m_left.draw(target);
}

} // namespace Zfw::Graph
