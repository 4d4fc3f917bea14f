#pragma once

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// The range, position and drawing of a level bar, shared by the display and slider widgets.
class ZFW_TREECTRL_API LevelBar {
public:
    LevelBar();
    LevelBar(const LevelBar&) = delete;
    LevelBar& operator=(const LevelBar&) = delete;
    virtual ~LevelBar() = default;

    // Ignored when maximum < minimum; otherwise the position is clamped into the range.
    void setRange(long minimum, long maximum);
    void setPos(long position);
    void setOrientation(bool horizontal) { m_horizontal = horizontal; }
    void setScale(bool scale) { m_scale = scale; }

    bool isHorizontal() const { return m_horizontal; }
    long minimum() const { return m_minimum; }
    long maximum() const { return m_maximum; }
    long position() const { return m_position; }
    bool hasScale() const { return m_scale; }

    // The scale (with the scale flag, when the range is not empty) and the marker.
    void drawScaleAndMarker(CDC* dc, const CRect& cell);

private:
    void drawLine(CDC* dc, CPen& pen, int x1, int y1, int x2, int y2);

    bool m_horizontal = true;
    long m_minimum = 0;
    long m_maximum = 100;
    long m_position = 50;
    bool m_scale = true;
    CPen m_blackPen;
    CPen m_redPen;
};

} // namespace Zfw::Ctrl
