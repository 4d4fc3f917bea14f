/*
 * Serves the module's interface objects by id and links the shell's command calls to the register
 * listing. A component travels through two calls: listCommands wraps it in a descriptor, and
 * executeCommand later takes it out of that descriptor to open the listing. The factory's own
 * lifetime drives a flag in the module state that event handler registration depends on.
 */
#include "ClassFactory.h"

#include "DatabaseRegisterFrame.h"
#include "ListingCalls.h"
#include "ModuleState.h"
#include "OpenListing.h"
#include "RegisterTableResources.h"

#include "Zcm/NewInterface.h"

#include <KavrelUtil/ObjectModel.h>

namespace RegisterTable {

namespace {

// Whether the component's chip database object has a "Registers" collection; failures raise.
bool chipHasRegisters(const IKV_ElectronicComponentPtr& component)
{
    const IKV_DatabaseObjectPtr chip = chipObjectOf(KavrelUtil::GetDatabaseManager(), component);
    return hasCollection(chip, L"Registers");
}

} // namespace

ImpClassFactory::ImpClassFactory()
{
    // While this flag is down, registerEventHandler and unregisterEventHandler throw, so listing
    // controls can join or leave only during the factory's life.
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
    return Zfw::Mfc::newModuleFactory<RegisterTableModule, ImpClassFactory>(componentManager);
}

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO*)
{
    return Zfw::Mfc::takeFileSave(id, code, extra, [] {
        const ztk::auto_ptr<Mdx::IMdiShell> shell = mdiShell();
        Zfw::Mfc::Worksheet* active = shell ? shell->getActiveWorksheet() : nullptr;
        // A dynamic_cast of a null pointer gives null, so a missing active worksheet answers false
        // just as a worksheet of another type does.
        return dynamic_cast<DatabaseRegisterFrame*>(active) != nullptr;
    });
}

ImpClassFactory::IComponentCommandHandler::DatabaseRegistersCommandDescriptor::DatabaseRegistersCommandDescriptor(
    const ztk::string& name, const ztk::string& caption, const IKV_ElectronicComponentPtr& target, HICON icon)
    : m_name(name), m_caption(caption), m_target(target), m_icon(icon)
{
}

void ImpClassFactory::IComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                             FrameCommon::CommandDescriptors& commands)
{
    // Cleared ahead of every early return and of the try block, so a target that is refused or
    // fails leaves an empty list, not the caller's earlier entries.
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component || !chipHasRegisters(component))
            return;
        commands.emplace_back(
            new DatabaseRegistersCommandDescriptor(kViewDatabaseRegisters, "Registers", component, Zfw::Mfc::moduleIcon(IDI_REGISTERS)));
    } catch (...) {
        // The shell shows nothing for a component the listing cannot serve.
    }
}

bool ImpClassFactory::IComponentCommandHandler::executeCommand(
    ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    // The cast gives null for a null descriptor and for one of another class, so the id is
    // compared only on a descriptor made here.
    const auto* listing = dynamic_cast<const DatabaseRegistersCommandDescriptor*>(descriptor.get());
    if (!listing || listing->getId() != kViewDatabaseRegisters)
        return false;
    // Nothing is caught here, unlike in listCommands: an exception from openListing reaches the
    // caller, and true means that it returned normally.
    openListing(listing->getTarget());
    return true;
}

void ImpClassFactory::ImpIEventHandler::onEvent(ztk::auto_ptr<FrameCommon::Event> event)
{
    forwardEvent(event);
}

} // namespace RegisterTable
