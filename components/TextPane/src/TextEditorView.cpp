/*
 * Ties the general editor view to this module: its controller is built with the module's component
 * manager, and its untitled text comes from the module's strings.
 */
#include "TextEditorView.h"

#include "ModuleData.h"
#include "TextEditorDocument.h"
#include "TextPaneResources.h"

namespace TextPane {

TextEditorView::TextEditorView(TextEditorDocument& document, Zfw::Mfc::Worksheet* frame) : EditorView(document, frame) {}

SECEditController* TextEditorView::CreateController()
{
    return new TextEditorController(moduleData().componentManager);
}

CString TextEditorView::untitledText() const
{
    return moduleString(IDS_TEXTPANE_UNTITLED).c_str();
}

} // namespace TextPane
