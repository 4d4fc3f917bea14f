// The text editor window: an editor view with the module's own "Untitled" in its print header.
#pragma once

#include "EditorController.h"
#include "EditorView.h"

namespace TextPane {

class TextEditorDocument;

class TextEditorView : public EditPanes::EditorView {
public:
    TextEditorView(TextEditorDocument& document, Zfw::Mfc::Worksheet* frame);

protected:
    SECEditController* CreateController() override;
    CString untitledText() const override;
};

// The text editor's controller.
class TextEditorController : public EditPanes::EditorController {
public:
    using EditorController::EditorController;
};

} // namespace TextPane
