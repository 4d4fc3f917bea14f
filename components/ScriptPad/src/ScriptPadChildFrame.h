// The worksheet of a script document: the script view, the "&Script" popup's Execute Script
// entry, the layout kept under "ScriptPad" with the "Script Pad" toolbar by default.
#pragma once

#include "EditorFrame.h"

namespace ScriptPad {

class ScriptPadChildFrame : public EditPanes::EditorFrame {
public:
    explicit ScriptPadChildFrame(Zfw::Mfc::Document& document);

    // The separator and Execute Script for "&Script"; nothing for any other popup.
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName) override;

protected:
    EditPanes::EditorView* createView() override;
    ztk::string layoutName() const override;
    ztk::string toolbarName() const override;
    int lineBase() const override { return 0; }
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const override;
};

} // namespace ScriptPad
