#pragma once

#include <afxwin.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph {

// What a ruler is given: document units per tick (scaled by the zoom like the diagram), its
// colours, and a sixth value that nothing reads.
struct RulerSettings {
    long unit = 32;
    COLORREF background = 0xC0C0C0;
    COLORREF ticks = 0x00FF00;
    COLORREF band = 0x808080;
    COLORREF marker = 0xFFFFFF;
    long sixth = 0;
};

// One of the two rulers along the top and left edges of the diagram: scale ticks labelled in
// document units, a band over what is being dragged and a marker at the pointer. It draws into
// its own memory image and copies that to (0, 0) of the target.
class ZFW_GRAPHCTRL_API Ruler {
public:
    static constexpr long ms_THICKNESS_18 = 18;
    static constexpr long ms_LABEL_OFFSET_3 = 3;

    explicit Ruler(bool vertical);
    Ruler(const Ruler&) = delete;
    Ruler& operator=(const Ruler&) = delete;
    ~Ruler();

    void create(CDC* dc, CFont* font);
    void resize(long first, long second);
    void setOffset(long pixels) { m_offset = pixels; }
    void setZoom(unsigned long percent) { m_zoom = percent; }
    void setMarker(long position) { m_marker = position; }
    void setBand(bool shown, long start, long end);
    void setSettings(const RulerSettings& settings);
    void draw(CDC* target);

    bool isVertical() const { return m_vertical; }
    long getLength() const { return m_length; }
    long getDrawnThickness() const { return m_drawnThickness; }
    const RulerSettings& getSettings() const { return m_settings; }
    long getOffset() const { return m_offset; }

private:
    void releaseGdi();
    void drawTicks();

    bool m_vertical;
    RulerSettings m_settings;
    long m_marker = 0;
    bool m_bandShown = false;
    long m_bandStart = 0, m_bandEnd = 0;
    long m_offset = 0;
    unsigned long m_zoom = 100;
    long m_length = 0;
    long m_drawnThickness = 0;

    bool m_created = false;
    CDC m_imageDC;
    CBitmap m_image;
    HGDIOBJ m_firstBitmap = nullptr;
    HGDIOBJ m_firstFont = nullptr;
    CDC m_pixelDC;
    CBitmap m_pixel;
    HGDIOBJ m_firstPixelBitmap = nullptr;
    CFont m_font;
    CPen m_tickPen;
    CPen m_markerPen;
};

// The top ruler and the left one; the left one's labels are turned upright.
class ZFW_GRAPHCTRL_API RulersPair {
public:
    RulersPair() : m_top(false), m_left(true) {}

    void create(CDC* dc);
    void resize(long cx, long cy);
    void setOffset(bool horizontal, long pixels) { (horizontal ? m_top : m_left).setOffset(pixels); }
    void setZoom(unsigned long percent);
    void setMarkers(long x, long y);
    void setBands(bool shown, long xStart, long xEnd, long yStart, long yEnd);
    void setSettings(const RulerSettings* top, const RulerSettings* left);
    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }
    long getThickness() const { return Ruler::ms_THICKNESS_18; }
    void draw(CDC* target);

    Ruler& top() { return m_top; }
    Ruler& left() { return m_left; }

private:
    Ruler m_top;
    Ruler m_left;
    bool m_shown = false;
    CFont m_uprightFont;
    CFont m_turnedFont;
};

} // namespace Zfw::Graph
