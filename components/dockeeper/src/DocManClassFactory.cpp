#include "DocManClassFactory.h"

#include "FileExtensionManagerPage.h"
#include "ModuleState.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace DocKeeper {

ztk::auto_ptr<Zcm::Interface> DocManClassFactory::createInterface(unsigned long id)
{
    switch (id) {
    case Zcm::IComponentInfo::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpIComponentInfo);
    case Zcm::INotifyRecipient::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpINotifyRecipient);
    case Zfw::Mfc::IMenuHandler::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpIMenuHandler);
    case Zfw::Mfc::IComponentConf::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpIComponentConf);
    case Zfw::IDocManager::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpIDocManager);
    case Zfw::ITemplateContainer::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpITemplateContainer);
    case Zfw::Mfc::IMessagePretranslator::ID:
        return ztk::auto_ptr<Zcm::Interface>(new ImpIMessagePretranslator);
    default:
        return {};
    }
}

CPropertyPage* DocManClassFactory::ImpIComponentConf::createPage(unsigned long)
{
    const Zfw::Mfc::ResSwitcher resources;
    const ztk::auto_ptr<FileAssociationManager::FileExtensionManager> manager(
        new FileAssociationManager::FileExtensionManager);
    return new FileAssociationManager::FileExtensionManagerPage(manager);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new DocManClassFactory);
}

} // namespace DocKeeper
