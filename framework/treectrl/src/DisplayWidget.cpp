/*
 * Fills the cell with the background colour, then draws the bar's scale and marker over it.
 */
#include "zfw/ctrl/DisplayWidget.h"

namespace Zfw::Ctrl {

void display::drawCell(CDC* dc, CRect* cell, CSize*)
{
    dc->FillSolidRect(cell, background);
    m_bar.drawScaleAndMarker(dc, *cell);
}

} // namespace Zfw::Ctrl
