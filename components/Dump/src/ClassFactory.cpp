#include "ClassFactory.h"

#include "Zcm/NewInterface.h"

#include "DumpResources.h"
#include "ModuleState.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace Dump {

namespace {

ztk::string moduleString(unsigned int id)
{
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

} // namespace

// ---- ImpClassFactory ----

ImpClassFactory::ImpClassFactory()
{
    buildModuleLists();
}

ImpClassFactory::~ImpClassFactory() = default;

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    setComponentManager(componentManager);
    return ztk::auto_ptr<Zcm::ClassFactory>(new ImpClassFactory);
}

// ---- ImpIComponentInfo ----

ImpClassFactory::ImpIComponentInfo::ImpIComponentInfo()
    : m_name(moduleString(IDS_DUMP_NAME)), m_description(moduleString(IDS_DUMP_DESCRIPTION))
{
}

// ---- ImpINotifyRecipient ----

bool ImpClassFactory::ImpINotifyRecipient::notify(unsigned long code, const char*)
{
    return code == kFrameReady;
}

// ---- ImpIMenuHandler ----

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

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return commandTarget().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

// ---- ImpIComponentCommandHandler ----

ImpClassFactory::ImpIComponentCommandHandler::DumpCommandDescriptor::DumpCommandDescriptor()
{
    const Zfw::Mfc::ResSwitcher resources;
    m_icon = static_cast<HICON>(
        LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_DUMP), IMAGE_ICON, 16, 16, LR_SHARED));
}

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                                 FrameCommon::CommandDescriptors& commands)
{
    commands.clear();
    try {
        if (!dynamic_cast<const FrameCommon::CommandTargetProject*>(target.get()))
            return;
        const IKV_ProjectPtr project = shellCoreProject();
        VARIANT_BOOL connected = VARIANT_FALSE;
        if (!project || FAILED(project->IsConnected(&connected)) || connected != VARIANT_TRUE)
            return;
        commands.emplace_back(new DumpCommandDescriptor);
    } catch (...) {
        // The shell shows no dump command then.
    }
}

bool ImpClassFactory::ImpIComponentCommandHandler::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    const auto* dump = dynamic_cast<const DumpCommandDescriptor*>(descriptor.get());
    if (!dump || dump->getId() != kViewDump)
        return false;
    openDumpView();
    return true;
}

} // namespace Dump
