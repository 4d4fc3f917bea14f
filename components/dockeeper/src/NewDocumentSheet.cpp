/*
 * Assembles the New sheet from its File and Project pages and runs it modally. Both page objects
 * always exist as members; the constructor decides which of them become tabs.
 */
#include "NewDocumentSheet.h"

#include "../res/DocKeeperResources.h"
#include "DocumentManager.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

NewDocumentSheet::NewDocumentSheet(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager,
                                   const ztk::auto_ptr<DocumentManager>& manager, bool addToProject, CWnd* parent)
    : CPropertySheet(IDS_NEW_SHEET, parent, 0), componentManager(componentManager), manager(manager),
      filePage(componentManager, manager, addToProject), projectPage(componentManager, manager, true)
{
    AddPage(&filePage);
    if (!addToProject && manager->getProjectTemplatesNumber() > 0) {
        AddPage(&projectPage);
        // Without an open project the sheet starts on the Project page.
        if (!manager->getProject())
            SetActivePage(&projectPage);
    }
}

void NewDocumentSheet::run()
{
    // Must be set before DoModal(), which creates the sheet from m_psh.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    DoModal();
}

} // namespace DocKeeper
