/*
 * Offers a message to the manager's accelerator table first and to the open project's template
 * table second, so the manager's keys win when both define the same one. True means that a table
 * translated the message.
 */
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "ModuleState.h"

namespace DocKeeper {

bool ImpIMessagePretranslator::pretranslate(MSG* message)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    if (!manager)
        return false;
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->m_hWnd : nullptr;
    if (HACCEL table = manager->getAccelTable(); table && window && ::TranslateAcceleratorA(window, table, message))
        return true;
    const ztk::auto_ptr<Zfw::Project> project = manager->getProject();
    HACCEL projectTable = project ? project->getTemplate().getAccelTable() : nullptr;
    return projectTable && window && ::TranslateAcceleratorA(window, projectTable, message);
}

} // namespace DocKeeper
