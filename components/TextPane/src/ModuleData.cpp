/*
 * Reserves the module's command ids during static initialization and keeps its shared objects in
 * one ModuleData. initializeModule fills that data and has to run before the manager, templates,
 * popups or bitmaps are used. Bitmaps and toolbar buttons both come from the kButtons table, so a
 * command added there gets both.
 */
#include "ModuleData.h"

#include "TextEditorDocTempl.h"
#include "TextPaneResources.h"

#include "Zfw/Msg.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace TextPane {

// These ids are set at run time, in the order written here. They must stay above kButtons, which
// copies their values; placed below it, they would still be 0 there and each button would count as
// a separator.
const unsigned int idEditFind = Zfw::Msg::reserveWindowsMessage("ID_EDIT_FIND", 57636);
const unsigned int idFindNext = Zfw::Msg::reserveWindowsMessage("ID_SECEDIT_FIND_NEXT", 45041);
const unsigned int idBookmarkToggle = Zfw::Msg::reserveWindowsMessage("ID_SECEDIT_BOOKMARK_TOGGLE", 45267);
const unsigned int idBookmarkNext = Zfw::Msg::reserveWindowsMessage("ID_SECEDIT_BOOKMARK_NEXT", 45300);
const unsigned int idBookmarkPrevious = Zfw::Msg::reserveWindowsMessage("ID_SECEDIT_BOOKMARK_PREVIOUS", 45333);
const unsigned int idBookmarkDeleteAll =
    Zfw::Msg::reserveWindowsMessage("ID_SECEDIT_BOOKMARK_DELETE_ALL", 45366);

namespace {

constexpr unsigned long kToolBarPriority = 600;

struct ButtonImage {
    unsigned int command;
    unsigned int caption;
    unsigned int order;
};

// The toolbar's buttons with their bitmaps (0: a separator).
const ButtonImage kButtons[] = {
    {idEditFind, IDS_TEXTPANE_FIND, 7051},
    {idFindNext, IDS_TEXTPANE_FIND_NEXT, 7052},
    {0, 0, 7053},
    {idBookmarkToggle, IDS_TEXTPANE_BOOKMARK_TOGGLE, 7054},
    {idBookmarkNext, IDS_TEXTPANE_BOOKMARK_NEXT, 7055},
    {idBookmarkPrevious, IDS_TEXTPANE_BOOKMARK_PREVIOUS, 7056},
    {idBookmarkDeleteAll, IDS_TEXTPANE_BOOKMARK_CLEAR, 7057},
};

} // namespace

ModuleData& moduleData()
{
    static ModuleData data;
    return data;
}

void initializeModule(const ztk::auto_ptr<Zcm::CompMgrImp>& manager)
{
    ModuleData& data = moduleData();
    data.componentManager = manager;
    const Zfw::Mfc::ResSwitcher resources;
    // Cleared first, so that a second call replaces the entries instead of doubling them.
    data.popups.clear();
    data.popups.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_TEXTPANE_FILE_MENU, 0));
    data.popups.emplace_back(new Zfw::Mfc::MenuItem::ButtonPopUp(IDS_TEXTPANE_EDIT_MENU, 1));
    data.bitmaps.clear();
    // The separator has command 0 and needs no bitmap: seven entries give six bitmaps.
    for (const ButtonImage& button : kButtons)
        if (button.command)
            data.bitmaps.emplace_back(new Zfw::Mfc::ToolBar::Bitmap(button.command, button.caption, button.caption,
                                                                    IDS_TEXTPANE_BUTTON_GROUP));
    // Built in a local list, so if a template's constructor throws, data.templates keeps its
    // earlier content. The manager, popups and bitmaps have been replaced by then.
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> templates;
    templates.emplace_back(new TextEditorDocTempl);
    templates.emplace_back(new TextEditorDocTemplAnyFile);
    data.templates = templates;
}

// Builds a new toolbar on each call; the order numbers from 7051 to 7057 go to buttons and
// separator alike.
ztk::auto_ptr<Zfw::Mfc::ToolBar> editorToolBar()
{
    const Zfw::Mfc::ResSwitcher resources;
    ztk::auto_ptr<Zfw::Mfc::ToolBar> toolBar(new Zfw::Mfc::ToolBar(IDS_TEXTPANE_TOOLBAR, kToolBarPriority, false));
    for (const ButtonImage& button : kButtons) {
        if (button.command)
            toolBar->addItem(new Zfw::Mfc::ToolBar::Button(button.order, button.command));
        else
            toolBar->addItem(new Zfw::Mfc::ToolBar::Separator(button.order));
    }
    return toolBar;
}

} // namespace TextPane
