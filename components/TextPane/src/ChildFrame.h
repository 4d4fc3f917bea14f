// The worksheet of a text document: the text view, the layout kept under "TextPane" with the
// "Editor" toolbar by default, the caret's line and column counted from 1. No menu entries.
#pragma once

#include "EditorFrame.h"

namespace TextPane {

class ChildFrame : public EditPanes::EditorFrame {
public:
    explicit ChildFrame(Zfw::Mfc::Document& document);

protected:
    EditPanes::EditorView* createView() override;
    ztk::string layoutName() const override;
    ztk::string toolbarName() const override;
    int lineBase() const override { return 1; }
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const override;
};

} // namespace TextPane
