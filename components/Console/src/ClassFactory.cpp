#include "ClassFactory.h"

#include "ComCalls.h"
#include "ConsoleResources.h"
#include "ConsoleWindows.h"
#include "ModuleState.h"
#include "TerminalFrame.h"

#include "Mdx/IMdiShell.h"
#include "Zcm/NewInterface.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Console {

namespace {

ztk::string moduleString(unsigned int id)
{
    const Zfw::Mfc::ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return ztk::string(static_cast<const char*>(text));
}

HICON consoleIcon()
{
    const Zfw::Mfc::ResSwitcher resources;
    return static_cast<HICON>(
        LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_CONSOLE), IMAGE_ICON, 16, 16, LR_SHARED));
}

// Whether the component has a connected console command; the search's failure is raised.
bool hasConsoleCommand(const IKV_ElectronicComponentPtr& component)
{
    const SafeArrayHolder filter =
        textArray({L"FeatureType", L"Command", L"Connected", L"true", L"ConsoleCommand", L"true"});
    SAFEARRAY* found = nullptr;
    checkCall(component->FindFeatures(filter.get(), &found), component, IID_IKV_ElectronicComponent);
    const SafeArrayHolder held(found);
    long upper = -1;
    long lower = 0;
    if (!found || FAILED(SafeArrayGetLBound(found, 1, &lower)) || FAILED(SafeArrayGetUBound(found, 1, &upper)))
        return false;
    return upper >= lower;
}

} // namespace

// ---- ImpClassFactory ----

ImpClassFactory::ImpClassFactory()
{
    buildModuleLists();
    installConsoleWindows();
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
    : m_name(moduleString(IDS_CONSOLE_NAME)), m_description(moduleString(IDS_CONSOLE_DESCRIPTION))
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

void ImpClassFactory::ImpIMenuHandler::getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) {}

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (id == Zfw::Mfc::Ids::MID_FILE_SAVE || id == Zfw::Mfc::Ids::MID_FILE_SAVE_AS) {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(Mdx::IMdiShell::ID);
        // Without the MDI shell, *found throws (ztk::memory_exception) to the message loop.
        auto* shell = dynamic_cast<Mdx::IMdiShell*>(&*found);
        Zfw::Mfc::Worksheet* active = shell ? shell->getActiveWorksheet() : nullptr;
        const ConsoleWindows& windows = consoleWindows();
        if (active && windows.isConsole && windows.isConsole(*active)) {
            if (code == static_cast<int>(CN_UPDATE_COMMAND_UI))
                static_cast<CCmdUI*>(extra)->Enable(FALSE);
            return true;
        }
    }
    return commandTarget().OnCmdMsg(id, code, extra, handlerInfo) != FALSE;
}

void ImpClassFactory::ImpIMenuHandler::getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) {}

void ImpClassFactory::ImpIMenuHandler::getToolBarList(Zfw::Mfc::ToolBarList& toolBars)
{
    toolBars.push_back(consoleToolBar());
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
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component || !hasConsoleCommand(component))
            return;
        commands.emplace_back(new TerminalCommandDescriptor(kViewConsole, "Console", component, consoleIcon()));
    } catch (...) {
        // The shell shows nothing for a component the console cannot serve.
    }
}

bool ImpClassFactory::ImpIComponentCommandHandler::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    const auto* console = dynamic_cast<const TerminalCommandDescriptor*>(descriptor.get());
    if (!console || console->getId() != kViewConsole)
        return false;
    const FrameCommon::UnknownPtr target(console->getTarget().get(), false);
    const IKV_ElectronicComponentPtr component(target);
    if (!component)
        _com_issue_error(E_NOINTERFACE);
    if (consoleWindows().open)
        consoleWindows().open(kcl::GIT_Ptr<IKV_ElectronicComponent>(component));
    return true;
}

} // namespace Console
