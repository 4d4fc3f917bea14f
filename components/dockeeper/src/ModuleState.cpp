#include "ModuleState.h"

#include <afxwin.h>

#include "DocumentManager.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

namespace {

ztk::auto_ptr<Zcm::CompMgrImp>& keptComponentManager()
{
    static ztk::auto_ptr<Zcm::CompMgrImp> kept;
    return kept;
}

ztk::auto_ptr<DocumentManager>& keptDocumentManager()
{
    static ztk::auto_ptr<DocumentManager> kept;
    return kept;
}

} // namespace

void setComponentManager(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    keptComponentManager() = componentManager;
}

ztk::auto_ptr<Zcm::CompMgrImp> componentManager()
{
    return keptComponentManager();
}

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

ztk::string moduleString(unsigned int id)
{
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

} // namespace DocKeeper
