/*
 * Turns a requested interface id into a new object and gives the shell its way to open a Dump
 * View. The command handler lists a descriptor while the project is connected; executeCommand
 * later recognises such a descriptor by its type and id and calls openDumpView.
 */
#include "ClassFactory.h"

#include "DumpResources.h"
#include "ModuleState.h"

#include "Zcm/NewInterface.h"

namespace Dump {

// ---- ImpClassFactory ----

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    return Zfw::Mfc::newModuleFactory<DumpModule, ImpClassFactory>(componentManager);
}

// ---- ImpIComponentCommandHandler ----

ImpClassFactory::ImpIComponentCommandHandler::DumpCommandDescriptor::DumpCommandDescriptor()
    : m_icon(Zfw::Mfc::moduleIcon(IDI_DUMP))
{
}

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                                 FrameCommon::CommandDescriptors& commands)
{
    // Cleared before any test, so an early return leaves the caller an empty list and not an older
    // one.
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
    // A null descriptor or one of another type casts to null, so getId is asked only of this
    // handler's own type.
    const auto* dump = dynamic_cast<const DumpCommandDescriptor*>(descriptor.get());
    if (!dump || dump->getId() != kViewDump)
        return false;
    openDumpView();
    return true;
}

} // namespace Dump
