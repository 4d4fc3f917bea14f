/*
 * Answers interface requests by id, builds the options page and hands out the class factory when
 * the component is created.
 */
#include "DocManClassFactory.h"

#include "FileExtensionManagerPage.h"
#include "ModuleState.h"
#include "Zcm/NewInterface.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

ztk::auto_ptr<Zcm::Interface> DocManClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIComponentConf, ImpIDocManager,
        ImpITemplateContainer, ImpIMessagePretranslator>(id);
}

CPropertyPage* DocManClassFactory::ImpIComponentConf::createPage(unsigned long)
{
    // Declared before the manager and the page so that it is in force while both are constructed;
    // it ends on return.
    const Zfw::Mfc::ResSwitcher resources;
    const ztk::auto_ptr<FileAssociationManager::FileExtensionManager> manager(
        new FileAssociationManager::FileExtensionManager);
    return new FileAssociationManager::FileExtensionManagerPage(manager);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    // Stored first, because the document manager later walks the components through the
    // module-wide component manager to gather its templates.
    setComponentManager(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new DocManClassFactory);
}

} // namespace DocKeeper
