// The Value cell of a top-level register row: the value in the colour of its state; a second
// left click on the row's cell opens the in-place bit-field editor, whose accepted text reaches
// the grid as a finished label edit.
#pragma once

#include "editors/RegisterEntryHandler.h"

namespace KavrelCtrls {

class KAVRELCTRLS_API BitFieldsHandler : public RegisterEntryHandler {
public:
    explicit BitFieldsHandler(void* entry);

    void drawCell(CDC* dc, CRect* cell, CSize* offset) override;
    void onKillFocus() override;
    bool onMouseClicked(Zfw::Ctrl::ENUMButton button) override;
    bool onMouseDoubleClicked(Zfw::Ctrl::ENUMButton) override { return false; }
    void onEditorEnd() override;

    // The cell's text in the grid's numeric base.
    Zfw::Ctrl::string getDisplayText() const;
};

} // namespace KavrelCtrls
