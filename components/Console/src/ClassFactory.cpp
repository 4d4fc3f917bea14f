/*
 * Connects the console module to the shell: it creates the module's interfaces, claims File Save
 * for consoles and offers a command that opens one. listCommands puts the component into a
 * descriptor, and executeCommand later gets it back from there. The console windows are reached
 * only through the hooks in consoleWindows(), which the factory's constructor installs and which
 * are tested before use.
 */
#include "ClassFactory.h"

#include "ComCalls.h"
#include "ConsoleResources.h"
#include "ConsoleWindows.h"
#include "ModuleState.h"
#include "TerminalFrame.h"

#include "Mdx/IMdiShell.h"
#include "Zcm/NewInterface.h"

namespace Console {

namespace {

// Whether the component has a connected console command; the search's failure is raised.
bool hasConsoleCommand(const IKV_ElectronicComponentPtr& component)
{
    // The filter is a flat list of name and value pairs, here three of them.
    const SafeArrayHolder filter =
        textArray({L"FeatureType", L"Command", L"Connected", L"true", L"ConsoleCommand", L"true"});
    SAFEARRAY* found = nullptr;
    checkCall(component->FindFeatures(filter.get(), &found), component, IID_IKV_ElectronicComponent);
    // Owns the array from here on, so each return below destroys it.
    const SafeArrayHolder held(found);
    long upper = -1;
    long lower = 0;
    if (!found || FAILED(SafeArrayGetLBound(found, 1, &lower)) || FAILED(SafeArrayGetUBound(found, 1, &upper)))
        return false;
    // An empty array has its upper bound one below the lower one, for example 0 and -1, and so
    // counts as no command.
    return upper >= lower;
}

} // namespace

// ---- ImpClassFactory ----

ImpClassFactory::ImpClassFactory()
{
    installConsoleWindows();
}

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    return Zfw::Mfc::newModuleFactory<ConsoleModule, ImpClassFactory>(componentManager);
}

// ---- ImpIMenuHandler ----

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO*)
{
    return Zfw::Mfc::takeFileSave(id, code, extra, [] {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(Mdx::IMdiShell::ID);
        // Without the MDI shell, *found throws (ztk::memory_exception) to the message loop.
        auto* shell = dynamic_cast<Mdx::IMdiShell*>(&*found);
        Zfw::Mfc::Worksheet* active = shell ? shell->getActiveWorksheet() : nullptr;
        // With no active worksheet or no isConsole hook the answer is false, so the console makes
        // no claim on the save command.
        const ConsoleWindows& windows = consoleWindows();
        return active && windows.isConsole && windows.isConsole(*active);
    });
}

// ---- ImpIComponentCommandHandler ----

ImpClassFactory::ImpIComponentCommandHandler::TerminalCommandDescriptor::TerminalCommandDescriptor(
    const ztk::string& name, const ztk::string& caption, IUnknown* target, HICON icon)
    : m_name(name), m_caption(caption), m_target(target), m_icon(icon)
{
}

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                                 FrameCommon::CommandDescriptors& commands)
{
    // Cleared before anything can fail, so an early return or a caught exception does not leave
    // the caller's old entries in place.
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component || !hasConsoleCommand(component))
            return;
        commands.emplace_back(new TerminalCommandDescriptor(kViewConsole, "Console", component, Zfw::Mfc::moduleIcon(IDI_CONSOLE)));
    } catch (...) {
        // The shell shows nothing for a component the console cannot serve.
    }
}

bool ImpClassFactory::ImpIComponentCommandHandler::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    // Both the type and the name must match; another class's descriptor is refused even if its id
    // is also "ViewConsole".
    const auto* console = dynamic_cast<const TerminalCommandDescriptor*>(descriptor.get());
    if (!console || console->getId() != kViewConsole)
        return false;
    const FrameCommon::UnknownPtr target(console->getTarget().get(), false);
    const IKV_ElectronicComponentPtr component(target);
    // Reached with a null component when the target is gone or does not offer the component
    // interface.
    if (!component)
        _com_issue_error(E_NOINTERFACE);
    // Without an open hook nothing opens, yet the command still counts as handled.
    if (consoleWindows().open)
        consoleWindows().open(kcl::GIT_Ptr<IKV_ElectronicComponent>(component));
    return true;
}

} // namespace Console
