/*
 * Gives the shared editor frame what is particular to scripts: the view, the menu entries, the
 * layout and toolbar names and the component manager.
 */
#include "ScriptPadChildFrame.h"

#include "ModuleState.h"
#include "ScriptPadDocument.h"
#include "ScriptPadIds.h"
#include "ScriptPadResources.h"
#include "ScriptPadView.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace ScriptPad {

namespace {

constexpr unsigned long kSeparatorOrder = 2001;
constexpr unsigned long kExecuteOrder = 2002;

} // namespace

ScriptPadChildFrame::ScriptPadChildFrame(Zfw::Mfc::Document& document) : EditorFrame(document) {}

void ScriptPadChildFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    // The null test comes first, so the string comparison never receives a null pointer.
    if (!popupName || moduleString(IDS_SCRIPTPAD_MENU) != popupName)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    list.emplace_back(new Zfw::Mfc::MenuItem::Separator(kSeparatorOrder));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(MID_EXECUTE_SCRIPT, IDS_SCRIPTPAD_EXECUTE, kExecuteOrder));
}

EditPanes::EditorView* ScriptPadChildFrame::createView()
{
    // The cast is unchecked, so this frame must be given a ScriptPadDocument, the class that the
    // template's createDocumentInstance makes.
    return new ScriptPadView(static_cast<ScriptPadDocument&>(getMfcDocument()), this);
}

ztk::string ScriptPadChildFrame::layoutName() const
{
    return moduleString(IDS_SCRIPTPAD_NAME);
}

ztk::string ScriptPadChildFrame::toolbarName() const
{
    return moduleString(IDS_SCRIPTPAD_TOOLBAR);
}

ztk::auto_ptr<Zcm::CompMgrImp> ScriptPadChildFrame::componentManager() const
{
    // The qualifier is needed: a plain componentManager() would find this method and call itself
    // without end.
    return ScriptPad::componentManager();
}

} // namespace ScriptPad
