#include "ClassFactory.h"

#include "DatabaseRegisterFrame.h"
#include "ListingCalls.h"
#include "ModuleState.h"
#include "OpenListing.h"
#include "RegisterTableResources.h"

#include "Zcm/NewInterface.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <KavrelUtil/ObjectModel.h>

namespace RegisterTable {

namespace {

ztk::string moduleString(unsigned int id)
{
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

HICON registersIcon()
{
    const Zfw::Mfc::ResSwitcher resources;
    return static_cast<HICON>(
        LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_REGISTERS), IMAGE_ICON, 16, 16, LR_SHARED));
}

// Whether the component's chip database object has a "Registers" collection; failures raise.
bool chipHasRegisters(const IKV_ElectronicComponentPtr& component)
{
    const IKV_DatabaseObjectPtr chip = chipObjectOf(KavrelUtil::GetDatabaseManager(), component);
    return hasCollection(chip, L"Registers");
}

} // namespace

ImpClassFactory::ImpClassFactory()
{
    buildModuleLists();
    setFactoryAlive(true);
}

ImpClassFactory::~ImpClassFactory()
{
    setFactoryAlive(false);
}

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<ImpIComponentInfo, ImpIMenuHandler, IComponentCommandHandler, ImpIEventHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    const Zfw::Mfc::ResSwitcher resources;
    return ztk::auto_ptr<Zcm::ClassFactory>(new ImpClassFactory);
}

ImpClassFactory::ImpIComponentInfo::ImpIComponentInfo()
    : m_name(moduleString(IDS_REGISTERTABLE_NAME)), m_description(moduleString(IDS_REGISTERTABLE_DESCRIPTION))
{
}

unsigned long ImpClassFactory::ImpIMenuHandler::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> ImpClassFactory::ImpIMenuHandler::getMenuButton(unsigned long index)
{
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

unsigned long ImpClassFactory::ImpIMenuHandler::getBitmapsNumber()
{
    return static_cast<unsigned long>(commandBitmaps().size());
}

ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> ImpClassFactory::ImpIMenuHandler::getBitmap(unsigned long index)
{
    if (index >= commandBitmaps().size())
        return {};
    return commandBitmaps()[index];
}

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO*)
{
    if (id != Zfw::Mfc::Ids::MID_FILE_SAVE && id != Zfw::Mfc::Ids::MID_FILE_SAVE_AS)
        return false;
    const ztk::auto_ptr<Mdx::IMdiShell> shell = mdiShell();
    Zfw::Mfc::Worksheet* active = shell ? shell->getActiveWorksheet() : nullptr;
    if (!dynamic_cast<DatabaseRegisterFrame*>(active))
        return false;
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
        static_cast<CCmdUI*>(extra)->Enable(FALSE);
    return true;
}

void ImpClassFactory::ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    toolBars.push_back(registersToolBar());
}

ImpClassFactory::IComponentCommandHandler::DatabaseRegistersCommandDescriptor::DatabaseRegistersCommandDescriptor(
    const ztk::string& name, const ztk::string& caption, const IKV_ElectronicComponentPtr& target, HICON icon)
    : m_name(name), m_caption(caption), m_target(target), m_icon(icon)
{
}

void ImpClassFactory::IComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                             FrameCommon::CommandDescriptors& commands)
{
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component || !chipHasRegisters(component))
            return;
        commands.emplace_back(
            new DatabaseRegistersCommandDescriptor(kViewDatabaseRegisters, "Registers", component, registersIcon()));
    } catch (...) {
        // The shell shows nothing for a component the listing cannot serve.
    }
}

bool ImpClassFactory::IComponentCommandHandler::executeCommand(
    ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    const auto* listing = dynamic_cast<const DatabaseRegistersCommandDescriptor*>(descriptor.get());
    if (!listing || listing->getId() != kViewDatabaseRegisters)
        return false;
    openListing(listing->getTarget());
    return true;
}

void ImpClassFactory::ImpIEventHandler::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    forwardEvent(event);
}

} // namespace RegisterTable
