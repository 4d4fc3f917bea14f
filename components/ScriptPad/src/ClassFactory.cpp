#include "ClassFactory.h"

#include "ModuleState.h"
#include "ScriptPadDocTempl.h"
#include "ScriptPadResources.h"

#include "Zcm/NewInterface.h"

namespace ScriptPad {

namespace {

template <class Item, class List>
ztk::auto_ptr<Item> itemAt(const List& list, unsigned long index)
{
    if (index >= list.size())
        return {};
    return list[index];
}

} // namespace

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

ImpClassFactory::ImpIComponentInfo::ImpIComponentInfo()
    : m_name(moduleString(IDS_SCRIPTPAD_NAME)), m_description(moduleString(IDS_SCRIPTPAD_DESCRIPTION))
{
}

unsigned long ImpClassFactory::ImpIDocumentComponent::getTemplatesNumber()
{
    return static_cast<unsigned long>(documentTemplates().size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> ImpClassFactory::ImpIDocumentComponent::getTemplate(unsigned long index)
{
    return itemAt<Zfw::DocumentTemplate>(documentTemplates(), index);
}

unsigned long ImpClassFactory::ImpIMenuHandler::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> ImpClassFactory::ImpIMenuHandler::getMenuButton(unsigned long index)
{
    return itemAt<Zfw::Mfc::MenuItem>(menuButtons(), index);
}

unsigned long ImpClassFactory::ImpIMenuHandler::getBitmapsNumber()
{
    return static_cast<unsigned long>(commandBitmaps().size());
}

ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> ImpClassFactory::ImpIMenuHandler::getBitmap(unsigned long index)
{
    return itemAt<Zfw::Mfc::ToolBar::Bitmap>(commandBitmaps(), index);
}

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return commandTarget().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

} // namespace ScriptPad
