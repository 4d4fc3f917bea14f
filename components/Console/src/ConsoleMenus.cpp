/*
 * Fills one menu popup at a time, chosen by its caption. The main popup offers a submenu only when
 * there is something to list in it; a submenu request refills the matching map of the model and
 * turns its keys into buttons with consecutive ids. Ids and map belong together, since a button's
 * id tells only its position among the keys.
 */
#include "ConsoleMenus.h"

#include "ConsoleIds.h"
#include "ConsoleResources.h"
#include "MenuMaps.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Console {

namespace {

constexpr unsigned long kSeparatorOrder = 9001;
constexpr unsigned long kEntryOrder = 4;

std::string moduleText(unsigned int id)
{
    CString text;
    text.LoadString(id);
    // The return value copies the characters before the CString goes out of scope.
    return static_cast<const char*>(text);
}

template <class Map>
void appendKeys(const Map& map, unsigned int first, Zfw::Mfc::MenuItemList& list)
{
    unsigned int id = first;
    // The first key gets the id first itself, the third gets first + 2.
    for (const _bstr_t& key : menuKeys(map))
        list.emplace_back(new Zfw::Mfc::MenuItem::Button(id++, ztk::string(ansiText(key).c_str()), kEntryOrder));
}

void appendConsolePopup(TerminalData& data, const IKV_ProjectRepositoryPtr& repository, Zfw::Mfc::MenuItemList& list)
{
    using Zfw::Mfc::MenuItem;
    list.emplace_back(new MenuItem::Separator(kSeparatorOrder));
    if (!TerminalData::listProjects(repository).empty()) {
        list.emplace_back(new MenuItem::ButtonPopUp(IDS_CONSOLE_PROJECTS, 1));
        // Components are looked up only when projects exist, and commands only when components do.
        if (!TerminalData::listComponents(data.currentProject()).empty()) {
            list.emplace_back(new MenuItem::ButtonPopUp(IDS_CONSOLE_COMPONENTS, 2));
            if (!TerminalData::listConsoleCommands(data.currentComponent()).empty())
                list.emplace_back(new MenuItem::ButtonPopUp(IDS_CONSOLE_COMMANDS, 3));
        }
    }
    list.emplace_back(new MenuItem::Button(MID_CONSOLE_RECEIVEPRINT, IDS_CONSOLE_RECEIVE_PRINT, 4));
    list.emplace_back(new MenuItem::Button(MID_CONSOLE_CLEARLOG, IDS_CONSOLE_CLEAR_LOG, 5));
    list.emplace_back(new MenuItem::Button(MID_CONSOLE_LOGSETTING, IDS_CONSOLE_LOG_SETTING, 6));
}

} // namespace

void consoleMenuItems(TerminalData& data, const IKV_ProjectRepositoryPtr& repository, const std::string& popup,
                      Zfw::Mfc::MenuItemList& list)
{
    if (!repository)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    // This caption is compared as a literal, the submenus by the same string resources that named
    // them above.
    if (popup == "&Console") {
        appendConsolePopup(data, repository, list);
    } else if (popup == moduleText(IDS_CONSOLE_PROJECTS)) {
        // The map is refilled before its keys are read, so the ids match the new entries.
        fillProjectMap(data, TerminalData::listProjects(repository));
        appendKeys(data.projects(), MID_MENU_PROJECT_START, list);
    } else if (popup == moduleText(IDS_CONSOLE_COMPONENTS)) {
        fillComponentMap(data, TerminalData::listComponents(data.currentProject()));
        appendKeys(data.components(), MID_MENU_COMPONENT_START, list);
    } else if (popup == moduleText(IDS_CONSOLE_COMMANDS)) {
        fillCommandMap(data, TerminalData::listConsoleCommands(data.currentComponent()));
        appendKeys(data.commands(), MID_MENU_COMMAND_START, list);
    }
}

} // namespace Console
