/*
 * Draws a value as a red marker line across a cell, with an optional black scale line along its
 * middle; setRange() and setPos() keep the position inside the range that the drawing relies on.
 */
#include "zfw/ctrl/LevelBar.h"

#include <algorithm>

namespace Zfw::Ctrl {

namespace {

// The marker's offset from the cell's edge along an extent; 64-bit, as the range may span
// every 32-bit value.
int markerOffset(long minimum, long maximum, long position, int extent)
{
    if (minimum == maximum)
        return extent / 2;
    // Keeps the marker off the cell's borders: with range 0 to 99 and extent 102, position 0 gives
    // 1, 50 gives 51 and 99 gives 100.
    long long span = static_cast<long long>(maximum) - minimum + 1;
    return static_cast<int>((static_cast<long long>(position) - minimum) * (extent - 2) / span + 1);
}

} // namespace

// A COLORREF has red in its low byte, so 0x0000FF is red.
LevelBar::LevelBar() : m_blackPen(PS_SOLID, 1, 0x000000), m_redPen(PS_SOLID, 1, 0x0000FF) {}

void LevelBar::setRange(long minimum, long maximum)
{
    // A reversed range is ignored, as std::clamp needs its bounds in order.
    if (maximum < minimum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void LevelBar::setPos(long position) { m_position = std::clamp(position, m_minimum, m_maximum); }

void LevelBar::drawLine(CDC* dc, CPen& pen, int x1, int y1, int x2, int y2)
{
    HGDIOBJ previous = dc->SelectObject(pen.GetSafeHandle());
    dc->MoveTo(x1, y1);
    // LineTo leaves out the end point, so a line to cell.right stops inside the cell.
    dc->LineTo(x2, y2);
    dc->SelectObject(previous);
}

void LevelBar::drawScaleAndMarker(CDC* dc, const CRect& cell)
{
    int width = cell.right - cell.left;
    int height = cell.bottom - cell.top;
    if (m_scale && m_minimum != m_maximum) {
        if (m_horizontal && width >= 5)
            drawLine(dc, m_blackPen, cell.left + 1, cell.top + height / 2, cell.right - 1, cell.top + height / 2);
        else if (!m_horizontal && height >= 5)
            drawLine(dc, m_blackPen, cell.left + width / 2, cell.top + 1, cell.left + width / 2, cell.bottom - 1);
    }
    if (m_horizontal) {
        int x = cell.left + markerOffset(m_minimum, m_maximum, m_position, width);
        drawLine(dc, m_redPen, x, cell.top, x, cell.bottom);
    } else {
        int y = cell.top + markerOffset(m_minimum, m_maximum, m_position, height);
        drawLine(dc, m_redPen, cell.left, y, cell.right, y);
    }
}

} // namespace Zfw::Ctrl
