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
    initializeModule(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new TextPaneClassFactory);
}

ImpIComponentInfo::ImpIComponentInfo()
    : m_name(moduleString(IDS_TEXTPANE_NAME)), m_description(moduleString(IDS_TEXTPANE_DESCRIPTION))
{
}

unsigned long ImpIDocumentComponent::getTemplatesNumber()
{
    return static_cast<unsigned long>(moduleData().templates.size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpIDocumentComponent::getTemplate(unsigned long index)
{
    const auto& templates = moduleData().templates;
    return index < templates.size() ? templates[index] : ztk::auto_ptr<Zfw::DocumentTemplate>();
}

unsigned long TextPaneClassFactory::ImpIMenuHandler::getBitmapsNumber()
{
    return static_cast<unsigned long>(moduleData().bitmaps.size());
}

ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> TextPaneClassFactory::ImpIMenuHandler::getBitmap(unsigned long index)
{
    const auto& bitmaps = moduleData().bitmaps;
    return index < bitmaps.size() ? bitmaps[index] : ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>();
}

void TextPaneClassFactory::ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    toolBars.push_back(editorToolBar());
}

} // namespace TextPane
