/*
 * Gives the diagram control of the framework's controller a fixed grid, snapping and rulers; the
 * other overrides pass straight on to the framework.
 */
#include "extras/BlockDiagramCtrl.h"

#include "zfw/graph/GraphCtrl.h"

namespace KavrelCtrls {

namespace {

// The grid style that marks the crossings alone, with no lines between them.
constexpr long dotGrid = 2;

// Both rulers share these colours and differ just in their unit.
Zfw::Graph::RulerSettings rulerSettings(long unit)
{
    Zfw::Graph::RulerSettings settings;
    settings.unit = unit;
    settings.background = 0xC0C0C0;
    settings.ticks = 0x00FF00;
    settings.band = 0x808080;
    settings.marker = 0xFFFFFF;
    settings.sixth = 0;
    return settings;
}

} // namespace

BlockDiagramCtrl::BlockDiagramCtrl() = default;

BlockDiagramCtrl::~BlockDiagramCtrl() = default;

void BlockDiagramCtrl::initialize()
{
    Zfw::Graph::GraphCtrl& control = getGraphCtrl();
    // Equal steps both ways put the dots at 28, 56, 84 and so on.
    control.setGrid(true, dotGrid, gridStep, gridStep, gridColour, false);
    control.setSnapToGrid(true);
    control.refreshAll();
    const Zfw::Graph::RulerSettings top = rulerSettings(17);
    const Zfw::Graph::RulerSettings left = rulerSettings(23);
    control.showRulers(true, &top, &left);
}

void BlockDiagramCtrl::refreshAll()
{
    LibCtrl::refreshAll();
}

void BlockDiagramCtrl::refreshChangedItem(Zfw::Graph::EntryRef entry)
{
    LibCtrl::refreshChangedItem(entry);
}

CPoint BlockDiagramCtrl::getCursorPos_VC()
{
    return LibCtrl::getCursorPos_VC();
}

} // namespace KavrelCtrls
