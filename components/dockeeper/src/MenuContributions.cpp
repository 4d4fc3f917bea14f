/*
 * Builds the document manager's share of the menus and toolbars. buildMenuContributions() collects
 * the top-level popups and command images once the templates are known, and appendMenuItems()
 * later fills one popup at a time, chosen by its caption. Fixed entries come from small tables
 * whose conditions depend on the kinds of templates present, and the open project's and active
 * document's templates add theirs last. Nested popups are only announced in their parent's list;
 * their contents come from a separate call with the nested caption as the name.
 */
#include "MenuContributions.h"

#include <algorithm>
#include <string>

#include "../res/DocKeeperResources.h"
#include "CommandIds.h"
#include "DocumentManager.h"
#include "ModuleState.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ProjectTemplate.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

namespace {

using Zfw::Mfc::MenuItem;
using Zfw::Mfc::MenuItemList;
typedef CommandIds Ids;

// An entry of a menu table and when it is there.
enum Condition { always, documents, projects, documentsOrProjects };
// The command and caption together select the item: a command makes a button, a caption without a
// command makes a nested popup, and neither makes a separator. So {9501, 0, IDS_MENU_RECENT_FILES}
// is a popup and {9500, 0, 0} a separator.
struct Entry {
    // Handed to the item's constructor; it need not be unique, as both Add To Project entries use
    // 0.
    unsigned long order;
    unsigned int command;  // 0: a separator
    unsigned int caption;
    Condition condition;
};

bool holds(const DocumentManager& manager, Condition condition)
{
    switch (condition) {
    case documents:
        return manager.hasDocTemplates();
    case projects:
        return manager.hasProjectTemplates();
    case documentsOrProjects:
        return manager.hasDocTemplates() || manager.hasProjectTemplates();
    // Covers always, which depends on no template.
    default:
        return true;
    }
}

void appendTable(const DocumentManager& manager, MenuItemList& list, const std::vector<Entry>& table)
{
    for (const Entry& entry : table) {
        if (!holds(manager, entry.condition))
            continue;
        if (entry.command)
            list.push_back(new MenuItem::Button(entry.command, entry.caption, entry.order));
        else if (entry.caption)
            list.push_back(new MenuItem::ButtonPopUp(entry.caption, entry.order));
        else
            list.push_back(new MenuItem::Separator(entry.order));
    }
}

void appendFileMenu(const DocumentManager& manager, MenuItemList& list)
{
    // The conditions apply entry by entry. With document templates but no project templates, 4, 5,
    // 6 and 9502 drop out, while the separators 3 and 7 stay because they are marked always.
    appendTable(manager, list,
                {{0, Ids::MID_FILE_NEW, IDS_FILE_NEW, documentsOrProjects},
                 {1, Ids::MID_FILE_OPEN, IDS_FILE_OPEN, documentsOrProjects},
                 {2, Ids::MID_FILE_CLOSE, IDS_FILE_CLOSE, documents},
                 {3, 0, 0, always},
                 {4, Ids::MID_PROJECT_OPEN, IDS_PROJECT_OPEN, projects},
                 {5, Ids::MID_PROJECT_SAVE, IDS_PROJECT_SAVE, projects},
                 {6, Ids::MID_PROJECT_CLOSE, IDS_PROJECT_CLOSE, projects},
                 {7, 0, 0, always},
                 {8, Ids::MID_FILE_SAVE, IDS_FILE_SAVE, documents},
                 {9, Ids::MID_FILE_SAVE_AS, IDS_FILE_SAVE_AS, documents},
                 {10, Ids::MID_FILE_SAVE_ALL, IDS_FILE_SAVE_ALL, documents},
                 {9500, 0, 0, always},
                 {9501, 0, IDS_MENU_RECENT_FILES, documents},
                 {9502, 0, IDS_MENU_RECENT_PROJECTS, projects}});
}

// "&<digit> <path>" for each entry, the tenth with the digit 0; "None" for an empty list.
template <class Size, class Get>
void appendRecentList(MenuItemList& list, unsigned int firstCommand, unsigned int noneCaption, Size size, Get get)
{
    // The cap keeps the command ids between firstCommand and firstCommand + kRecentRange - 1,
    // however long the stored list is.
    const unsigned long count = std::min<unsigned long>(size(), CommandIds::kRecentRange);
    if (count == 0) {
        // The placeholder carries the same command id as a first real entry would, so the id alone
        // does not tell the two apart.
        list.push_back(new MenuItem::Button(firstCommand, noneCaption, 0));
        return;
    }
    for (unsigned long index = 0; index < count; ++index) {
        // Index 0 gives "&1 ", index 8 gives "&9 " and index 9 gives "&0 ", since 10 % 10 is 0.
        // From index 10 on the digits would repeat.
        ztk::string caption = ("&" + std::to_string((index + 1) % 10) + " ").c_str();
        caption += get(index);
        list.push_back(new MenuItem::Button(firstCommand + index, caption, 0));
    }
}

// The project's entries go in before the active document's. The project itself is passed to its
// template, whereas the document's template gets only the list and the menu name. Nothing open, or
// an object or template of another kind, adds nothing.
void appendTemplateItems(const DocumentManager& manager, MenuItemList& list, const ztk::string& menuName)
{
    if (auto* project = dynamic_cast<Zfw::Mfc::Project*>(manager.getProject().get()))
        if (auto* projectTemplate = dynamic_cast<Zfw::Mfc::ProjectTemplate*>(&project->getTemplate()))
            projectTemplate->getMenuItemList(list, menuName, project);
    if (auto* document = dynamic_cast<Zfw::Mfc::Document*>(manager.getActiveDocument().get()))
        if (auto* docTemplate = dynamic_cast<Zfw::Mfc::DocumentTemplate*>(&document->getTemplate()))
            docTemplate->getMenuItemList(list, menuName);
}

} // namespace

void appendMenuItems(const DocumentManager& manager, MenuItemList& list, const ztk::string& menuName)
{
    // Held until the function returns, so it is in place both for the items built here from
    // resource ids and while the templates add theirs.
    const Zfw::Mfc::ResSwitcher resources;
    const ztk::auto_ptr<Zfw::MRUAgent> recent = manager.getRecentLists();
    // Both parts are needed: the Add To Project popup and its entries appear only with project
    // templates present and a project open.
    const bool projectOpen = manager.hasProjectTemplates() && manager.getProject();
    // Popups are recognised by their caption text from the resources, not by an id, so a caller
    // must pass exactly that text. The tests are independent ifs, not a chain, so two captions
    // with equal text would both add their entries.
    if (menuName == moduleString(IDS_MENU_FILE))
        appendFileMenu(manager, list);
    // The lambdas hold recent by reference; that works because appendRecentList() calls them
    // before it returns and does not keep them.
    if (menuName == moduleString(IDS_MENU_RECENT_FILES))
        appendRecentList(
            list, Ids::MID_FIRST_FILE_MRUMESSAGE, IDS_RECENT_FILES_NONE, [&] { return recent->getFileMRUSize(); },
            [&](unsigned long index) { return recent->getFileMRU(index); });
    if (menuName == moduleString(IDS_MENU_RECENT_PROJECTS))
        appendRecentList(
            list, Ids::MID_FIRST_PROJECT_MRUMESSAGE, IDS_RECENT_PROJECTS_NONE,
            [&] { return recent->getProjectMRUSize(); }, [&](unsigned long index) { return recent->getProjectMRU(index); });
    if (menuName == moduleString(IDS_MENU_VIEW))
        appendTable(manager, list,
                    {{50, 0, 0, always}, {4999, 0, 0, always}, {5000, Ids::MID_VIEW_PROPERTIES, IDS_VIEW_PROPERTIES, always}});
    // Only the popup itself is added here; its two entries come from the call in which menuName is
    // the Add To Project caption.
    if (projectOpen && menuName == moduleString(IDS_MENU_PROJECT))
        list.push_back(new MenuItem::ButtonPopUp(IDS_MENU_ADD_TO_PROJECT, 100));
    if (projectOpen && menuName == moduleString(IDS_MENU_ADD_TO_PROJECT))
        appendTable(manager, list,
                    {{0, Ids::MID_ADD_TO_PROJECT_NEW, IDS_ADD_TO_PROJECT_NEW, always},
                     {0, Ids::MID_ADD_TO_PROJECT_FILES, IDS_ADD_TO_PROJECT_FILES, always}});
    // Runs for every menu name, including those not matched above, so templates can fill popups of
    // their own.
    appendTemplateItems(manager, list, menuName);
}

ztk::auto_ptr<Zfw::Mfc::ToolBar> standardToolBar()
{
    const Zfw::Mfc::ResSwitcher resources;
    ztk::auto_ptr<Zfw::Mfc::ToolBar> toolBar(new Zfw::Mfc::ToolBar(IDS_TOOLBAR_STANDARD, 1, true));
    const unsigned int commands[] = {Ids::MID_FILE_NEW, Ids::MID_FILE_OPEN, Ids::MID_FILE_SAVE, Ids::MID_FILE_SAVE_ALL};
    // The priority doubles as the index into commands, so the bound 4 must change together with
    // the array: New gets 0, Open 1, Save 2 and Save All 3.
    for (unsigned long priority = 0; priority < 4; ++priority)
        toolBar->addItem(new Zfw::Mfc::ToolBar::Button(priority, commands[priority]));
    return toolBar;
}

// The manager's own popups and command images first, then every template's.
void DocumentManager::buildMenuContributions()
{
    // The function only appends to popups and bitmaps and reads docTemplates and projectTemplates
    // as they are now. It therefore has to run after the templates are loaded, and a second run
    // would list everything twice.
    const Zfw::Mfc::ResSwitcher resources;
    popups.push_back(new MenuItem::ButtonPopUp(IDS_MENU_FILE, 0));
    popups.push_back(new MenuItem::ButtonPopUp(IDS_MENU_VIEW, 2));
    popups.push_back(new MenuItem::ButtonPopUp(IDS_MENU_PROJECT, 100));
    // The same four commands that standardToolBar() puts on its buttons; a button added there
    // needs its image here.
    const std::pair<unsigned int, unsigned int> images[] = {{Ids::MID_FILE_NEW, IDS_FILE_NEW},
                                                            {Ids::MID_FILE_OPEN, IDS_FILE_OPEN},
                                                            {Ids::MID_FILE_SAVE, IDS_FILE_SAVE},
                                                            {Ids::MID_FILE_SAVE_ALL, IDS_FILE_SAVE_ALL}};
    for (const auto& [command, resource] : images)
        bitmaps.push_back(new Zfw::Mfc::ToolBar::Bitmap(command, resource, resource, IDS_GROUP_FILE));
    for (const auto& docTemplate : docTemplates)
        if (auto* bound = dynamic_cast<Zfw::Mfc::DocumentTemplate*>(docTemplate.get())) {
            // Null popups and bitmaps are left out, so the lists hold no empty pointers from the
            // templates.
            for (unsigned long index = 0; index < bound->getMenuButtonNumber(); ++index)
                if (const ztk::auto_ptr<MenuItem> popup = bound->getMenuButton(index))
                    popups.push_back(popup);
            for (unsigned long index = 0; index < bound->getBitmapsNumber(); ++index)
                if (const ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> bitmap = bound->getBitmap(index))
                    bitmaps.push_back(bitmap);
        }
    for (const auto& projectTemplate : projectTemplates)
        if (auto* bound = dynamic_cast<Zfw::Mfc::ProjectTemplate*>(projectTemplate.get())) {
            for (unsigned long index = 0; index < bound->getMenuButtonNumber(); ++index)
                if (const ztk::auto_ptr<MenuItem> popup = bound->getMenuButton(index))
                    popups.push_back(popup);
            for (unsigned long index = 0; index < bound->getBitmapsNumber(); ++index)
                if (const ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> bitmap = bound->getBitmap(index))
                    bitmaps.push_back(bitmap);
        }
}

} // namespace DocKeeper
