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

unsigned long ImpIMenuHandler::getMenuButtonNumber()
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    return manager ? static_cast<unsigned long>(manager->getPopups().size()) : 0;
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> ImpIMenuHandler::getMenuButton(unsigned long index)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager || index >= manager->getPopups().size())
        return {};
    return manager->getPopups()[index];
}

unsigned long ImpIMenuHandler::getBitmapsNumber()
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    return manager ? static_cast<unsigned long>(manager->getBitmaps().size()) : 0;
}

ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> ImpIMenuHandler::getBitmap(unsigned long index)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager || index >= manager->getBitmaps().size())
        return {};
    return manager->getBitmaps()[index];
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
