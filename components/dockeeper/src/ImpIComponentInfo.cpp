/*
 * Creates and releases the module's document manager. initialize registers it before loading the
 * recent lists; shutdown stops its watching and saves those lists while it is still registered,
 * then lets it go.
 */
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "ModuleState.h"

namespace DocKeeper {

bool ImpIComponentInfo::initialize()
{
    const ztk::auto_ptr<Zfw::IApplication> app = findInterface<Zfw::IApplication>();
    const ztk::auto_ptr<DocumentManager> manager(new DocumentManager(app->getMessageSender()));
    setDocumentManager(manager);
    manager->loadRecentLists();
    return true;
}

bool ImpIComponentInfo::shutdown()
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    manager->stopWatching();
    manager->saveRecentLists();
    setDocumentManager(ztk::auto_ptr<DocumentManager>());
    return true;
}

} // namespace DocKeeper
