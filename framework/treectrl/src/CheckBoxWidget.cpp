/*
 * Draws a check box cell: a square with an optional tick at the left and a clipped text in the
 * rest. The constructor fills four tables of eight system colours, and drawCell picks one entry
 * from them for both parts.
 */
#include "zfw/ctrl/CheckBoxWidget.h"

namespace Zfw::Ctrl {

namespace {

// Even entries are drawn on the window colour and odd ones on the highlight colour, as the
// constructor pairs them.
const int inkColors[8] = {COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHTTEXT,
                          COLOR_WINDOWTEXT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHTTEXT};

void drawStroke(CDC* dc, int width, COLORREF ink, int x1, int y1, int x2, int y2)
{
    CPen pen(PS_SOLID, width, ink);
    HGDIOBJ previous = dc->SelectObject(pen.GetSafeHandle());
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(previous);
}

} // namespace

checkBox::checkBox()
{
    for (int i = 0; i < 8; ++i) {
        m_tickInk[i] = m_textInk[i] = ::GetSysColor(inkColors[i]);
        m_tickPaper[i] = m_textPaper[i] = ::GetSysColor(i % 2 == 0 ? COLOR_WINDOW : COLOR_HIGHLIGHT);
    }
}

void checkBox::setFont(CFont* font)
{
    // The old font goes first and m_noFont stays true unless a copy is created, so null or a
    // failure leaves no font.
    m_font.DeleteObject();
    m_noFont = true;
    if (!font)
        return;
    LOGFONTA description{};
    font->GetLogFont(&description);
    m_noFont = !m_font.CreateFontIndirect(&description);
}

// Two strokes meet near the bottom: with side 16 at (0, 0) they run from (4, 8) to (9, 13) and
// from (8, 12) to (13, 3). The first thickens from side 20 on, the second from 32.
void checkBox::drawTick(CDC* dc, int left, int top, int side, COLORREF ink)
{
    int w = side;
    int firstWidth = w / 10 < 2 ? 1 : w / 10;
    drawStroke(dc, firstWidth, ink, left + w / 4, top + w / 2, left + w / 2 + 1, top + 3 * w / 4 + 1);
    int secondWidth = w < 32 ? 1 : w / 16;
    int endY = (w >= 4 && w <= 7) ? top : top + w / 4 - 1;
    drawStroke(dc, secondWidth, ink, left + w / 2, top + 3 * w / 4, left + 3 * w / 4 + 1, endY);
}

void checkBox::drawCell(CDC* dc, CRect* cell, CSize*)
{
    int index = colorIndex();
    int side = cell->bottom - cell->top;
    // The cell's right and bottom count as part of it, hence the + 1: a cell 0..100 by 0..16 gives
    // a box of 0..17 and a label of 17..101, right edges excluded.
    CRect box(cell->left, cell->top, cell->left + side + 1, cell->bottom + 1);
    dc->FillSolidRect(&box, m_tickPaper[index]);
    if (m_checked)
        drawTick(dc, box.left, box.top, side, m_tickInk[index]);

    CRect label(box.right, cell->top, cell->right + 1, cell->bottom + 1);
    if (label.right <= label.left)
        return;
    dc->FillSolidRect(&label, m_textPaper[index]);
    COLORREF previousInk = dc->SetTextColor(m_textInk[index]);
    COLORREF previousPaper = dc->SetBkColor(m_textPaper[index]);
    dc->ExtTextOutW(label.left, label.top, ETO_CLIPPED, &label, m_label.data(), m_label.size(), nullptr);
    dc->SetTextColor(previousInk);
    dc->SetBkColor(previousPaper);
}

} // namespace Zfw::Ctrl
