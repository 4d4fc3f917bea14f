/*
 * Keeps the module's one DocumentManager and passes interface requests to the component manager,
 * answering null when there is none. Setting an empty pointer gives up the kept manager.
 */
#include "ModuleState.h"

#include "DocumentManager.h"

namespace DocKeeper {

namespace {

ztk::auto_ptr<DocumentManager>& keptDocumentManager()
{
    // Local to the function, so it is constructed on first use and does not depend on the
    // initialisation order of other files.
    static ztk::auto_ptr<DocumentManager> kept;
    return kept;
}

} // namespace

ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    return manager ? manager->createInterface(id) : ztk::auto_ptr<Zcm::Interface>();
}

ztk::auto_ptr<DocumentManager> documentManager()
{
    return keptDocumentManager();
}

void setDocumentManager(const ztk::auto_ptr<DocumentManager>& manager)
{
    keptDocumentManager() = manager;
}

} // namespace DocKeeper
