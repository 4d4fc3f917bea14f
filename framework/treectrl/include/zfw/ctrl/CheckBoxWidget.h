#pragma once

#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/String.h"

namespace Zfw::Ctrl {

// A cell widget: a tick box with a label, in the system's colours.
class ZFW_TREECTRL_API checkBox : public ICellHandler {
public:
    checkBox();
    ~checkBox() override = default;

    void setCheckedState(bool checked) { m_checked = checked; }
    bool getCheckedState() const { return m_checked; }
    void setGrayedState(bool grayed) { m_grayed = grayed; }
    bool getGrayedState() const { return m_grayed; }
    void setSelectedState(bool selected) { m_selected = selected; }
    bool getSelectedState() const { return m_selected; }
    void setText(const string& text) { m_label = text; }
    // Keeps a copy of the font's description; null forgets it. Drawing uses the DC's font.
    void setFont(CFont* font);
    bool hasFont() const { return !m_noFont; }

    // checked * 4 + grayed * 2 + selected.
    int colorIndex() const { return (m_checked ? 4 : 0) + (m_grayed ? 2 : 0) + (m_selected ? 1 : 0); }
    COLORREF tickInk(int index) const { return m_tickInk[index]; }
    COLORREF tickPaper(int index) const { return m_tickPaper[index]; }
    COLORREF textInk(int index) const { return m_textInk[index]; }
    COLORREF textPaper(int index) const { return m_textPaper[index]; }

    // The cell is inclusive: its right column and bottom row belong to it.
    void drawCell(CDC* dc, CRect* cell, CSize* offset) override;
    unsigned long getMinCellHeightLines() override { return 1; }
    unsigned long getMinCellWidthPixels() override { return 50; }
    void onSetFocus() override {}
    void onKillFocus() override {}
    void onMouseEnter() override {}
    void onMouseLeave() override {}
    bool onMouseMove(UINT, CPoint) override { return false; }
    bool onMouseWheel(UINT, short, CPoint) override { return false; }
    bool onMouseClicked(ENUMButton) override { return false; }
    bool onMouseDoubleClicked(ENUMButton) override { return false; }
    bool onKeyDown(UINT, UINT, UINT) override { return false; }

private:
    void drawTick(CDC* dc, int left, int top, int side, COLORREF ink);

    bool m_checked = false;
    bool m_grayed = false;
    bool m_selected = false;
    string m_label;
    CFont m_font;
    bool m_noFont = true;
    COLORREF m_tickInk[8];
    COLORREF m_tickPaper[8];
    COLORREF m_textInk[8];
    COLORREF m_textPaper[8];
};

} // namespace Zfw::Ctrl
