/*
 * Serves the module's interfaces by id and hands out its script template by index.
 * createComponentInstance has to run first, and in its order: the manager is stored before the
 * lists are built, because the template's constructor asks for it to find the profiles folder.
 */
#include "ClassFactory.h"

#include "ModuleState.h"
#include "ScriptPadDocTempl.h"

#include "Zcm/NewInterface.h"

namespace ScriptPad {

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<ImpIComponentInfo, ImpIDocumentComponent, ImpIMenuHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    buildModuleLists();
    return ztk::auto_ptr<Zcm::ClassFactory>(new ImpClassFactory);
}

unsigned long ImpClassFactory::ImpIDocumentComponent::getTemplatesNumber()
{
    return static_cast<unsigned long>(documentTemplates().size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpClassFactory::ImpIDocumentComponent::getTemplate(unsigned long index)
{
    return Zfw::Mfc::itemAt<Zfw::DocumentTemplate>(documentTemplates(), index);
}

} // namespace ScriptPad
