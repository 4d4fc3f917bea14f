/*
 * Builds the script template from the profile files of the module's folder and answers the
 * framework's questions about popups, status bar, toolbar and the Open As entry. The constructor
 * reads the module's component manager, so that has to be set before a template is made. Each
 * document gets a reference to the template that creates it and comes back to it for the language.
 */
#include "ScriptPadDocTempl.h"

#include "EditorProfiles.h"
#include "ModuleState.h"
#include "ScriptPadChildFrame.h"
#include "ScriptPadDocument.h"
#include "ScriptPadIds.h"
#include "ScriptPadResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace ScriptPad {

namespace {

constexpr unsigned long kToolBarPriority = 1;
constexpr unsigned long kExecuteButtonOrder = 3001;
constexpr unsigned long kOpenAsPriority = 4;

HINSTANCE moduleInstance()
{
    // __ImageBase is the linker's symbol for the start of the DLL or program this code is linked
    // into, so its address serves as that module's handle, even when another program has loaded
    // it.
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

} // namespace

ScriptPadDocTempl::ScriptPadDocTempl() : DocumentTemplate(new ViewCreator<ScriptPadChildFrame>, true)
{
    setName("Script");
    const ztk::path folder = EditPanes::getEditorProfilesFolder(componentManager(), "ScriptPad\\");
    for (const EditPanes::EditorProfileFile& file :
         EditPanes::readEditorProfiles(folder, moduleInstance(), IDI_SCRIPTPAD_DOCUMENT)) {
        // Overwritten on each pass: profiles with LangA and then LangB are both appended, but
        // m_language ends as LangB.
        m_language = file.language;
        appendProfile(new Profile(file.docString, file.icon, moduleInstance(), nullptr, ""));
    }
}

unsigned long ScriptPadDocTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> ScriptPadDocTempl::getMenuButton(unsigned long index)
{
    // An index equal to the size is already past the end: with one popup, index 1 gives an empty
    // pointer.
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

void ScriptPadDocTempl::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, Zfw::Mfc::Document*)
{
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::NumLockItem));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::CapsLockItem));
    items.insert(ztk::auto_ptr<Zfw::Mfc::StatusBarItem>(new Zfw::Mfc::StatusBarItem::ScrlLockItem));
}

void ScriptPadDocTempl::getDefaultToolBarList(Zfw::Mfc::ToolBarList& list)
{
    const Zfw::Mfc::ResSwitcher resources;
    ztk::auto_ptr<Zfw::Mfc::ToolBar> toolBar(new Zfw::Mfc::ToolBar(IDS_SCRIPTPAD_TOOLBAR, kToolBarPriority, true));
    toolBar->addItem(new Zfw::Mfc::ToolBar::Button(kExecuteButtonOrder, MID_EXECUTE_SCRIPT));
    list.push_back(toolBar);
}

void ScriptPadDocTempl::getOpenAsData(ztk::string& caption, unsigned long& priority)
{
    caption = moduleString(IDS_SCRIPTPAD_NAME);
    priority = kOpenAsPriority;
}

ztk::auto_ptr<Zfw::Document> ScriptPadDocTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return new ScriptPadDocument(*this, profile);
}

} // namespace ScriptPad
