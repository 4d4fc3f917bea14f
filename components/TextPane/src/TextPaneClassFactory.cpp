/*
 * Creates the module's interfaces by id and answers their calls from the shared module data, so
 * new interface objects still serve the same templates.
 */
#include "TextPaneClassFactory.h"

#include "ModuleData.h"
#include "TextPaneResources.h"

#include "Zcm/NewInterface.h"

namespace TextPane {

ztk::auto_ptr<Zcm::Interface> TextPaneClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<ImpIComponentInfo, ImpIDocumentComponent, ImpIMenuHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    // This must come before the factory is handed out, because the interfaces it creates read
    // moduleData(). If it throws, no factory is returned.
    initializeModule(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new TextPaneClassFactory);
}

unsigned long ImpIDocumentComponent::getTemplatesNumber()
{
    return static_cast<unsigned long>(moduleData().templates.size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpIDocumentComponent::getTemplate(unsigned long index)
{
    return Zfw::Mfc::itemAt<Zfw::DocumentTemplate>(moduleData().templates, index);
}

void TextPaneClassFactory::ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    toolBars.push_back(editorToolBar());
}

} // namespace TextPane
