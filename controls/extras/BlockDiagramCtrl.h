// The library's block-diagram controller: the framework's one with a fixed look of the bound
// diagram control (a red dot grid that entries snap to, and the two rulers).
#pragma once

#include "ControlsApi.h"

#include "zfw/graph/plane/LibCtrl.h"

namespace KavrelCtrls {

class KAVRELCTRLS_API BlockDiagramCtrl : public Zfw::Graph::PlaneCtrl::LibCtrl {
public:
    static constexpr unsigned long gridStep = 28;
    static constexpr COLORREF gridColour = RGB(255, 0, 0);

    BlockDiagramCtrl();
    ~BlockDiagramCtrl() override;

    // Call once the control's window exists; calling it again sets the same.
    void initialize();

    void refreshAll() override;
    void refreshChangedItem(Zfw::Graph::EntryRef entry) override;
    CPoint getCursorPos_VC() override;
};

} // namespace KavrelCtrls
