/*
 * Supplies what EditorFrame asks of a text document's frame: its view, the layout and toolbar
 * names from the module's strings, and the component manager kept by initializeModule.
 */
#include "ChildFrame.h"

#include "ModuleData.h"
#include "TextEditorDocument.h"
#include "TextEditorView.h"
#include "TextPaneResources.h"

namespace TextPane {

ChildFrame::ChildFrame(Zfw::Mfc::Document& document) : EditorFrame(document) {}

EditPanes::EditorView* ChildFrame::createView()
{
    // The cast is unchecked, so the frame must be made on a TextEditorDocument.
    return new TextEditorView(static_cast<TextEditorDocument&>(getMfcDocument()), this);
}

ztk::string ChildFrame::layoutName() const
{
    return moduleString(IDS_TEXTPANE_NAME);
}

ztk::string ChildFrame::toolbarName() const
{
    return moduleString(IDS_TEXTPANE_TOOLBAR);
}

ztk::auto_ptr<Zcm::CompMgrImp> ChildFrame::componentManager() const
{
    return moduleData().componentManager;
}

} // namespace TextPane
