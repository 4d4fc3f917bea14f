/*
 * Builds the component's menu entries, toolbar and command bitmaps, and passes commands and status
 * bar requests on to the shell's own objects. Popups and bitmaps live in two lists shared by all
 * handler objects, since createInterface may make several handlers. The popup list must be filled
 * by setPopups before the framework counts it, while the bitmap list fills itself when counted.
 * Menu entries and toolbars are built anew at each request, so they follow the present state of
 * the guide and the project.
 */
#include "MenuHandler.h"

#include "CommandIds.h"
#include "CommandTarget.h"
#include "Resource.h"
#include "ShellServices.h"
#include "TransactionPanes.h"

using Zfw::Mfc::MenuItem;
using Zfw::Mfc::ToolBar;

namespace ShellMenus {
namespace {

constexpr unsigned long kHelpPopupOrder = 12000;
constexpr unsigned long kHelpEntriesOrder = 20001;

std::vector<ztk::auto_ptr<MenuItem>>& popups()
{
    // A local static is constructed at the first call, so the list exists however early the
    // application object fills it.
    static std::vector<ztk::auto_ptr<MenuItem>> list;
    return list;
}

std::vector<ztk::auto_ptr<ToolBar::Bitmap>>& bitmaps()
{
    static std::vector<ztk::auto_ptr<ToolBar::Bitmap>> list;
    return list;
}

void makeBitmaps()
{
    ShellResources shell;
    bitmaps().push_back(new ToolBar::Bitmap(ShellIds::MID_HELP_CONTENTS, IDS_HELP_CONTENTS, IDB_HELP_CONTENTS, IDS_HELP_GROUP));
    bitmaps().push_back(new ToolBar::Bitmap(ShellIds::MID_HELP_ABOUT, IDS_ABOUT_BUTTON, IDB_ABOUT_BUTTON, IDS_HELP_GROUP));
}

template <class Item>
ztk::auto_ptr<Item> itemAt(const std::vector<ztk::auto_ptr<Item>>& list, unsigned long index)
{
    // An index at or past the end gives a null pointer rather than an error; with one popup, index
    // 0 answers and index 1 gives null.
    return index < list.size() ? list[index] : ztk::auto_ptr<Item>();
}

} // namespace

void setPopups()
{
    ShellResources shell;
    // Clearing first keeps a repeated call from adding the Help popup twice.
    popups().clear();
    popups().push_back(new MenuItem::ButtonPopUp(IDS_HELP_POPUP, kHelpPopupOrder));
}

void appendMenuItems(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName, bool guideExists,
                     bool hasCoreProject)
{
    ShellResources shell;
    auto add = [&list](MenuItem* item) { list.push_back(item); };
    // The File caption is a literal, while View and Help are compared with the shell's string
    // resources, so changing those resources changes the match too. Any other caption leaves the
    // list as it came.
    if (popupName == "&File") {
        add(new MenuItem::Separator(1000));
        add(new MenuItem::Button(ShellIds::MID_KV_CONNECTION_SETTINGS, ztk::string("Connection Settings..."), 1001));
        // Saving needs a project, loading does not. With a project the entries take 1001, 1002 and
        // 1003; without one Load moves up to 1002, so the numbers stay consecutive.
        if (hasCoreProject) {
            add(new MenuItem::Button(ShellIds::MID_KV_PROJECT_SAVE_SETTINGS_AS, ztk::string("Save Settings As..."), 1002));
            add(new MenuItem::Button(ShellIds::MID_KV_PROJECT_LOAD_SETTINGS, ztk::string("Load Settings..."), 1003));
        } else {
            add(new MenuItem::Button(ShellIds::MID_KV_PROJECT_LOAD_SETTINGS, ztk::string("Load Settings..."), 1002));
        }
    } else if (popupName == ShellServices::shellString(IDS_VIEW_POPUP)) {
        add(new MenuItem::Button(ShellIds::MID_VIEW_APP_WORKSPACE, IDS_VIEW_WORKSPACE, 0));
    } else if (popupName == ShellServices::shellString(IDS_HELP_POPUP)) {
        if (guideExists) {
            add(new MenuItem::Button(ShellIds::MID_HELP_CONTENTS, IDS_HELP_CONTENTS, 0));
            // The separator goes with the guide entry: without the guide the first entry added is
            // About, and nothing stands above it to separate.
            add(new MenuItem::Separator(20000));
        }
        add(new MenuItem::Button(ShellIds::MID_HELP_ABOUT, IDS_HELP_ABOUT, kHelpEntriesOrder));
        add(new MenuItem::Button(ShellIds::MID_HELP_BUG, IDS_HELP_BUG, kHelpEntriesOrder));
        add(new MenuItem::Button(ShellIds::MID_HELP_NEWS, IDS_HELP_NEWS, kHelpEntriesOrder));
    }
}

ztk::auto_ptr<ToolBar> standardToolBar(bool guideExists)
{
    ShellResources shell;
    ztk::auto_ptr<ToolBar> toolBar(new ToolBar(IDS_STANDARD_TOOLBAR, 1, true));
    // Both possible commands have a bitmap from makeBitmaps, so a command put here in their place
    // needs one there as well.
    toolBar->addItem(new ToolBar::Button(kHelpEntriesOrder, guideExists ? ShellIds::MID_HELP_CONTENTS : ShellIds::MID_HELP_ABOUT));
    return toolBar;
}

} // namespace ShellMenus

unsigned long ImpIMenuHandler::getMenuButtonNumber()
{
    return static_cast<unsigned long>(ShellMenus::popups().size());
}

ztk::auto_ptr<MenuItem> ImpIMenuHandler::getMenuButton(unsigned long index)
{
    return ShellMenus::itemAt(ShellMenus::popups(), index);
}

unsigned long ImpIMenuHandler::getBitmapsNumber()
{
    // An empty list means not made yet. getBitmap does not fill it, so the count has to be asked
    // first; before that every index gives null.
    if (ShellMenus::bitmaps().empty())
        ShellMenus::makeBitmaps();
    return static_cast<unsigned long>(ShellMenus::bitmaps().size());
}

ztk::auto_ptr<ToolBar::Bitmap> ImpIMenuHandler::getBitmap(unsigned long index)
{
    return ShellMenus::itemAt(ShellMenus::bitmaps(), index);
}

void ImpIMenuHandler::getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    // Both conditions are asked at each request, so the File and Help entries change as soon as a
    // project is loaded or released.
    ShellMenus::appendMenuItems(list, popupName, ShellServices::helpFileExists(),
                                static_cast<bool>(ShellServices::coreProject()));
}

bool ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return CommandTarget::instance().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

void ImpIMenuHandler::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items)
{
    TransactionPanes::addTo(items);
}

void ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    toolBars.push_back(ShellMenus::standardToolBar(ShellServices::helpFileExists()));
}
