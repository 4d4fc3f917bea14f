/*
 * Presents a level bar as a cell drawer: the setters pass straight to the bar it holds, bar()
 * exposes that bar for reading, and focus changes do nothing.
 */
#pragma once

#include "zfw/ctrl/CellInterfaces.h"
#include "zfw/ctrl/LevelBar.h"

namespace Zfw::Ctrl {

// A cell widget: a read-only level bar.
class ZFW_TREECTRL_API display : public ICellDrawer {
public:
    // All three channels are 0xB4 (180), a grey, so COLORREF's blue-green-red order makes no
    // difference.
    static constexpr COLORREF background = 0xB4B4B4;

    ~display() override = default;

    void setRange(long minimum, long maximum) { m_bar.setRange(minimum, maximum); }
    void setPos(long position) { m_bar.setPos(position); }
    void setOrientation(bool horizontal) { m_bar.setOrientation(horizontal); }
    void setScale(bool scale) { m_bar.setScale(scale); }
    const LevelBar& bar() const { return m_bar; }

    void drawCell(CDC* dc, CRect* cell, CSize* offset) override;
    unsigned long getMinCellHeightLines() override { return 1; }
    unsigned long getMinCellWidthPixels() override { return 50; }
    void onSetFocus() override {}
    void onKillFocus() override {}

private:
    LevelBar m_bar;
};

} // namespace Zfw::Ctrl
