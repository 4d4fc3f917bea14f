/*
 * Feeds the shell's menus, toolbars and status bar from the document manager and its templates.
 * The queries fetch the manager through documentManager() at the time of the call and give an
 * empty or shorter answer when there is none. Status bar items and template toolbars are asked
 * from the templates directly, as far as these are of the Zfw::Mfc kinds. Commands take another
 * way and go to DocManagerCmdTrg.
 */
#include "DocManClassFactory.h"
#include "DocManagerCmdTrg.h"
#include "DocumentManager.h"
#include "MenuContributions.h"
#include "ModuleState.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ProjectTemplate.h"

namespace DocKeeper {

const Zfw::Mfc::MenuItemList& DocKeeperModule::currentPopups()
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call; it is allocated once and never deleted.
    static const Zfw::Mfc::MenuItemList* const none = new Zfw::Mfc::MenuItemList;
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    return manager ? manager->getPopups() : *none;
}

const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& DocKeeperModule::currentBitmaps()
{
    static const DocumentManager::Bitmaps* const none = new DocumentManager::Bitmaps;
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    return manager ? manager->getBitmaps() : *none;
}

void ImpIMenuHandler::getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName)
{
    if (const ztk::auto_ptr<DocumentManager> manager = documentManager())
        appendMenuItems(*manager, list, popupName);
}

bool ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return DocManagerCmdTrg::get().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

void ImpIMenuHandler::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager)
        return;
    const ztk::auto_ptr<Zfw::Project> project = manager->getProject();
    // A project or template that is not of the Zfw::Mfc kind fails its cast and adds nothing; the
    // active document below is still asked.
    if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(project.get()))
        if (auto* projectTemplate = dynamic_cast<Zfw::Mfc::ProjectTemplate*>(&bound->getTemplate()))
            projectTemplate->getStatusBarItemList(items, bound);
    const ztk::auto_ptr<Zfw::Document> document = manager->getActiveDocument();
    if (auto* bound = dynamic_cast<Zfw::Mfc::Document*>(document.get()))
        if (auto* docTemplate = dynamic_cast<Zfw::Mfc::DocumentTemplate*>(&bound->getTemplate()))
            docTemplate->getStatusBarItemList(items, bound);
}

void ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    // Added before the manager is looked up, so the shell gets this toolbar even when there are no
    // templates to ask yet.
    toolBars.push_back(standardToolBar());
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager)
        return;  // the shell asks again once the components are initialised
    for (unsigned long index = 0; index < manager->getDocTemplatesNumber(); ++index)
        if (auto* bound = dynamic_cast<Zfw::Mfc::DocumentTemplate*>(manager->getDocTemplate(index).get()))
            bound->getDefaultToolBarList(toolBars);
    for (unsigned long index = 0; index < manager->getProjectTemplatesNumber(); ++index)
        if (auto* bound = dynamic_cast<Zfw::Mfc::ProjectTemplate*>(manager->getProjectTemplate(index).get()))
            bound->getDefaultToolBarList(toolBars);
}

} // namespace DocKeeper
