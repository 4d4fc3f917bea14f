#pragma once

#include <windows.h>

namespace Zfw::Ctrl {

// Selects a GDI object into a DC for the life of the holder.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() { ::SelectObject(m_dc, m_previous); }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The font and text colour of a pass's cells: each cell's are selected only where they differ
// from the cell before, and the DC's own are put back for what draws after the cells (a widget,
// the focus and insertion marks) and when the holder goes.
class CellDrawState {
public:
    CellDrawState(HDC dc, HGDIOBJ font)
        : m_dc(dc), m_baseFont(font), m_previousFont(::SelectObject(dc, font)), m_baseText(::GetTextColor(dc)),
          m_font(font), m_text(m_baseText)
    {
    }
    CellDrawState(const CellDrawState&) = delete;
    CellDrawState& operator=(const CellDrawState&) = delete;
    ~CellDrawState()
    {
        restore();
        ::SelectObject(m_dc, m_previousFont);
    }

    COLORREF baseText() const { return m_baseText; }
    void use(HGDIOBJ font, COLORREF text)
    {
        if (font != m_font)
            ::SelectObject(m_dc, m_font = font);
        if (text != m_text)
            ::SetTextColor(m_dc, m_text = text);
    }
    void restore() { use(m_baseFont, m_baseText); }

private:
    HDC m_dc;
    HGDIOBJ m_baseFont;
    HGDIOBJ m_previousFont;
    COLORREF m_baseText;
    HGDIOBJ m_font;
    COLORREF m_text;
};

} // namespace Zfw::Ctrl
