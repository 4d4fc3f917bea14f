#include "ImpIMenuHandler.h"

#include "MainFrame.h"
#include "ModuleStrings.h"
#include "RegisteredIds.h"
#include "Resource.h"
#include "ShellModule.h"
#include "Worksheet.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Mdx {

namespace {

using Zfw::Mfc::MenuItem;
using Zfw::Mfc::MenuItemList;

// The worksheet window active in the main frame, or null.
Worksheet* activeWorksheetWindow()
{
    MainFrame* frame = MainFrame::get();
    return frame ? frame->activeWorksheetWindow() : nullptr;
}

// A boolean of the start-up profile's "Capabilities" section, true when unset or unreadable.
bool capability(const char* key)
{
    const ztk::auto_ptr<Zcm::Interface> found = ShellModule::createInterface(Zfw::IApplication::ID);
    auto* application = dynamic_cast<Zfw::IApplication*>(found.get());
    if (!application)
        return true;
    const ztk::auto_ptr<ztk::iprofile> profile = application->getAppStartupProfile();
    return !profile || profile->read_bool("Capabilities", key, true);
}

void button(MenuItemList& list, unsigned int command, unsigned int captionId, unsigned long order)
{
    list.push_back(new MenuItem::Button(command, moduleString(captionId), order));
}

void separator(MenuItemList& list, unsigned long order)
{
    list.push_back(new MenuItem::Separator(order));
}

void fileEntries(MenuItemList& list)
{
    if (capability("Print")) {
        separator(list, 9100);
        button(list, ID_FILE_PRINT, IDS_FILE_PRINT, 9101);
        button(list, ID_FILE_PRINT_PREVIEW, IDS_FILE_PRINT_PREVIEW, 9102);
        button(list, ID_FILE_PRINT_SETUP, IDS_FILE_PRINT_SETUP, 9103);
    }
    separator(list, 9999);
    button(list, ID_APP_EXIT, IDS_APP_EXIT, 10000);
}

void editEntries(MenuItemList& list)
{
    button(list, RegisteredIds::EDIT_UNDO, IDS_EDIT_UNDO, 0);
    button(list, RegisteredIds::EDIT_REDO, IDS_EDIT_REDO, 1);
    separator(list, 2);
    button(list, RegisteredIds::EDIT_CUT, IDS_EDIT_CUT, 3);
    button(list, RegisteredIds::EDIT_COPY, IDS_EDIT_COPY, 4);
    button(list, RegisteredIds::EDIT_PASTE, IDS_EDIT_PASTE, 5);
}

void viewEntries(MenuItemList& list)
{
    button(list, ID_VIEW_STATUS_BAR, IDS_VIEW_STATUS_BAR, 1);
    if (capability("WorkbookMode")) {
        separator(list, 99);
        button(list, RegisteredIds::MID_VIEW_WORKBOOK, IDS_VIEW_WORKBOOK, 100);
    }
}

void windowEntries(MenuItemList& list)
{
    button(list, ID_WINDOW_CASCADE, IDS_WINDOW_CASCADE, 21);
    button(list, ID_WINDOW_TILE_HORZ, IDS_WINDOW_TILE, 22);
    separator(list, 25);
    button(list, RegisteredIds::MID_WINDOW_CLOSE, IDS_WINDOW_CLOSE, 30);
    button(list, RegisteredIds::MID_WINDOW_CLOSE_ALL, IDS_WINDOW_CLOSE_ALL, 40);
}

} // namespace

void ImpIMenuHandler::getMenuItemList(MenuItemList& list, const ztk::string& popupName)
{
    if (Worksheet* window = activeWorksheetWindow())
        window->getMenuItemList(list, popupName.c_str());
    if (popupName == moduleString(IDS_MENU_FILE))
        fileEntries(list);
    else if (popupName == moduleString(IDS_MENU_EDIT))
        editEntries(list);
    else if (popupName == moduleString(IDS_MENU_VIEW))
        viewEntries(list);
    else if (popupName == moduleString(IDS_MENU_WINDOW))
        windowEntries(list);
}

void ImpIMenuHandler::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items)
{
    if (Worksheet* window = activeWorksheetWindow())
        window->getStatusBarItemList(items);
}

void ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    ztk::auto_ptr<Zfw::Mfc::ToolBar> standard;
    {
        Zfw::Mfc::ResSwitcher resources;
        standard = new Zfw::Mfc::ToolBar(IDS_STANDARD_TOOLBAR, 1, true);
    }
    using Zfw::Mfc::ToolBar;
    standard->addItem(new ToolBar::Separator(4000));
    standard->addItem(new ToolBar::Button(4001, RegisteredIds::EDIT_CUT));
    standard->addItem(new ToolBar::Button(4002, RegisteredIds::EDIT_COPY));
    standard->addItem(new ToolBar::Button(4003, RegisteredIds::EDIT_PASTE));
    standard->addItem(new ToolBar::Separator(4004));
    standard->addItem(new ToolBar::Button(4005, RegisteredIds::EDIT_UNDO));
    standard->addItem(new ToolBar::Button(4006, RegisteredIds::EDIT_REDO));
    standard->addItem(new ToolBar::Separator(4007));
    toolBars.push_back(standard);
}

} // namespace Mdx
