/*
 * Carries out the shell's commands: help pages, showing or hiding the workspace bar, cancelling
 * transactions, and connecting, saving and loading through the shell project. One global object
 * receives them through its MFC message map. Handlers that need the project, the bar or the help
 * component fetch it afresh on each call, so a changed project needs no notice here. Failures of
 * the project commands end as message boxes inside the handler, and a successful connect or
 * disconnect is announced as a shell event.
 */
#include "CommandTarget.h"

#include <htmlhelp.h>
#include <shellapi.h>

#include <memory>
#include <stdexcept>

#include "AboutDlg.h"
#include "CommandIds.h"
#include "ErrorTexts.h"
#include "FrameCommon/Exceptions.h"
#include "FrameCommon/KavrelHelp.h"
#include "KavrelUtil/ErrorMessage.h"
#include "Resource.h"
#include "ShellServices.h"
#include "WorkspaceBar.h"
#include "Zfw/Mfc/ControlBar.h"
#include "Zfw/Mfc/Interfaces.h"
#include "kcl/VariantArray.h"

using ErrorTexts::check;

namespace {

CommandTarget g_commandTarget;

// A save or load that fails with this code ends without a message.
constexpr HRESULT kOperationCancelled = static_cast<HRESULT>(0x8004120A);
constexpr LONG kBottomMargin = 40;

void showMessage(const char* text)
{
    AfxMessageBox(text, MB_OK);
}

// The text followed by the COM error's description, system text and code.
void showExpanded(const char* text, _com_error& error)
{
    _bstr_t message(text);
    KavrelUtil::ExpandErrorMessage(message, error);
    showMessage(static_cast<const char*>(message));
}

// A missing shell project counts as the command's failure.
ztk::auto_ptr<FrameCommon::IProject> requiredShellProject()
{
    ztk::auto_ptr<FrameCommon::IProject> project = ShellServices::shellProject();
    if (!project)
        throw std::runtime_error("no shell project");
    return project;
}

// Runs the call on the shell project's core project, then announces the event; the failure
// texts as the connection commands show them.
template <class Call>
void switchConnection(Call&& call, unsigned long event, const char* failure)
{
    // A missing core project ends the command quietly, with no event. The event is announced after
    // the try block, so it follows only a success, and an error from announcing is not shown as a
    // failed connection.
    try {
        const ztk::auto_ptr<FrameCommon::IProject> project = requiredShellProject();
        const IKV_ProjectPtr core = project->getCoreProject();
        if (!core)
            return;
        check(call(core), core, IID_IKV_Project);
    } catch (_com_error& error) {
        showExpanded(failure, error);
        return;
    } catch (...) {
        showMessage(failure);
        return;
    }
    ShellServices::announce(event);
}

ztk::auto_ptr<Zfw::Mfc::ControlBar> workspaceControlBar()
{
    const ztk::auto_ptr<Zcm::Interface> found =
        ShellServices::componentManager()->createInterface(Zfw::Mfc::IBarManager::ID);
    const ztk::auto_ptr<Zfw::Mfc::IBarManager> manager = dynamic_cast<Zfw::Mfc::IBarManager*>(found.get());
    return (*manager).getBar(WorkspaceBar::kBarId);
}

// Null without a main window, which onConnectionSettings passes on as 0.
HWND mainWindowHandle()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

} // namespace

// MFC keeps the entries in a static table inside the map's function, so the run-time ids are read
// when the map is first asked for; CommandIds.cpp must have set them by then.
BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
    ON_COMMAND(ShellIds::MID_CANCEL, onCancel)
    ON_UPDATE_COMMAND_UI(ShellIds::MID_CANCEL, onUpdateCancel)
    ON_COMMAND(ShellIds::MID_HELP_ABOUT, onAbout)
    ON_COMMAND(ShellIds::MID_HELP_CONTENTS, onContents)
    ON_COMMAND(ShellIds::MID_HELP_BUG, onBugReport)
    ON_COMMAND(ShellIds::MID_HELP_NEWS, onNews)
    ON_COMMAND(ShellIds::MID_VIEW_APP_WORKSPACE, onToggleWorkspace)
    ON_UPDATE_COMMAND_UI(ShellIds::MID_VIEW_APP_WORKSPACE, onUpdateWorkspace)
    ON_COMMAND(ShellIds::MID_KV_CONNECTION_SETTINGS, onConnectionSettings)
    ON_COMMAND(ShellIds::MID_KV_PROJECT_DISCONNECT, onDisconnect)
    ON_COMMAND(ShellIds::MID_KV_PROJECT_CONNECT, onConnect)
    ON_COMMAND(ShellIds::MID_KV_PROJECT_SAVE_SETTINGS, onSaveSettings)
    ON_COMMAND(ShellIds::MID_KV_PROJECT_SAVE_SETTINGS_AS, onSaveSettings)
    ON_COMMAND(ShellIds::MID_KV_PROJECT_LOAD_SETTINGS, onLoadSettings)
END_MESSAGE_MAP()

CommandTarget::CommandTarget()
{
    // The cookie filled in here has to be given back with HH_UNINITIALIZE, which the destructor
    // does.
    HtmlHelpA(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&helpCookie));
}

CommandTarget::~CommandTarget()
{
    HtmlHelpA(nullptr, nullptr, HH_UNINITIALIZE, helpCookie);
}

CommandTarget& CommandTarget::instance()
{
    return g_commandTarget;
}

// Cuts the window down to the desktop less 40 pixels at the bottom; it is not shifted. On a 1920
// by 1080 desktop a window from (1000, 600) to (2000, 1100) becomes (1000, 600) to (1920, 1040). A
// window wholly outside gives an empty rectangle.
RECT CommandTarget::keptOnScreen(const RECT& window, const RECT& desktop)
{
    RECT allowed = desktop;
    allowed.bottom -= kBottomMargin;
    RECT kept{};
    IntersectRect(&kept, &allowed, &window);
    return kept;
}

// The setting takes precedence; without it, or when reading it throws, the text from the resources
// is used.
std::string CommandTarget::bugReportPage()
{
    try {
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
        if (settings && settings->hasValue("BugReportPage"))
            return settings->getValue("BugReportPage");
    } catch (...) {
    }
    return ShellServices::shellString(IDS_WEB_ADDRESS);
}

void CommandTarget::onCancel()
{
    const char* const failure = "Error while trying to cancel communication.";
    try {
        const IKV_ProjectPtr project = ShellServices::coreProject();
        if (!project)
            return;
        const IKV_TransactionManagerPtr manager(project);
        if (!manager)
            return;
        SAFEARRAY* transactions = nullptr;
        check(manager->GetTransactions(&transactions), manager, IID_IKV_TransactionManager);
        // Owned before the null test and the loop, so each way out from here destroys the array.
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(transactions);
        if (!transactions)
            return;
        const kcl::detail::VariantArrayReader list(transactions);
        for (long index = 0; index < list.count(); ++index) {
            const VARIANT& element = list.at(index);
            IKV_TransactionPtr transaction;
            // IDispatch derives from IUnknown and both sit in the same union storage, so either
            // kind can be read as unknown. Other types go through _variant_t, whose conversion
            // throws if it cannot yield an object.
            if (V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN)
                transaction = V_UNKNOWN(&element);
            else
                transaction = static_cast<IUnknown*>(_variant_t(element));
            // The first element that yields no transaction ends the loop: if it is the third of
            // five, two have been cancelled and the last two are not tried.
            if (!transaction) {
                showMessage(failure);
                return;
            }
            check(transaction->Cancel(), transaction, IID_IKV_Transaction);
        }
    } catch (_com_error& error) {
        showExpanded(failure, error);
    } catch (...) {
        showMessage(failure);
    }
}

void CommandTarget::onUpdateCancel(CCmdUI* ui)
{
    bool connected = false;
    try {
        if (const IKV_ProjectPtr project = ShellServices::coreProject()) {
            VARIANT_BOOL state = VARIANT_FALSE;
            // MFC asks for this state again and again while it updates the user interface, so a
            // failing query only disables the command and shows no message.
            connected = SUCCEEDED(project->IsConnected(&state)) && state == VARIANT_TRUE;
        }
    } catch (...) {
        connected = false;
    }
    ui->Enable(connected);
}

void CommandTarget::onAbout()
{
    // Declared before the dialog, so it is destroyed after it.
    const ShellResources resources;
    AboutDlg about;
    about.DoModal();
}

void CommandTarget::onContents()
{
    const ztk::string guide = ShellServices::userGuidePath();
    // Without the guide file the About box takes the place of the help window.
    if (GetFileAttributesA(guide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        onAbout();
        return;
    }
    const HWND help = HtmlHelpA(GetDesktopWindow(), guide.c_str(), HH_DISPLAY_TOC, 0);
    if (!help)
        return;
    RECT desktop{};
    RECT window{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(help, &window);
    const RECT kept = keptOnScreen(window, desktop);
    if (!EqualRect(&kept, &window)) {
        // The move itself does not repaint (FALSE), so the window is invalidated and updated by
        // hand.
        MoveWindow(help, kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top, FALSE);
        InvalidateRect(help, nullptr, TRUE);
        UpdateWindow(help);
    }
}

void CommandTarget::onBugReport()
{
    ShellExecuteA(nullptr, "open", bugReportPage().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CommandTarget::onNews()
{
    try {
        const ztk::auto_ptr<Zcm::Interface> found =
            ShellServices::componentManager()->createInterface(FrameCommon::IKavrelHelp::ID);
        // The empty pointer passes no object. A missing help component or an error leaves the
        // command without effect and without a message.
        if (auto* help = dynamic_cast<FrameCommon::IKavrelHelp*>(found.get()))
            help->showHelp(kcl::GIT_Ptr<IUnknown>());
    } catch (...) {
    }
}

void CommandTarget::onToggleWorkspace()
{
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> bar = workspaceControlBar();
    if (bar)
        bar->setVisible(!bar->isVisible());
}

void CommandTarget::onUpdateWorkspace(CCmdUI* ui)
{
    const ztk::auto_ptr<Zfw::Mfc::ControlBar> bar = workspaceControlBar();
    if (bar)
        ui->SetCheck(bar->isVisible() ? 1 : 0);
}

void CommandTarget::onConnectionSettings()
{
    try {
        const ztk::auto_ptr<FrameCommon::IProject> project = requiredShellProject();
        // Window handles keep to 32 significant bits in 64-bit processes too.
        project->showConnectionSettings(static_cast<long>(reinterpret_cast<LONG_PTR>(mainWindowHandle())));
    } catch (...) {
        showMessage("Failed to create project. Unknown error.");
    }
}

void CommandTarget::onDisconnect()
{
    // AppTaskBar answers this event, like ProjectConnected, by fetching the component commands
    // anew.
    switchConnection([](const IKV_ProjectPtr& project) { return project->Disconnect(); },
                     FrameCommon::Event::ProjectDisconnected, "Failed to disconnect.");
}

void CommandTarget::onConnect()
{
    switchConnection([](const IKV_ProjectPtr& project) { return project->Connect(); },
                     FrameCommon::Event::ProjectConnected, "Failed to connect.");
}

void CommandTarget::onSaveSettings()
{
    try {
        const ztk::auto_ptr<FrameCommon::IProject> project = requiredShellProject();
        project->saveSettingsAs();
    } catch (const FrameCommon::EProject& error) {
        // An EProject with this code ends the command silently; with another code its own text is
        // shown.
        if (error.code() != FrameCommon::EProject::Code)
            showMessage((std::string("Failed to save project.\n") + error.what()).c_str());
    } catch (_com_error& error) {
        if (error.Error() != kOperationCancelled)
            showExpanded("Failed to save project.", error);
    } catch (...) {
        showMessage("Failed to save project. Unknown error.");
    }
}

void CommandTarget::onLoadSettings()
{
    try {
        const ztk::auto_ptr<FrameCommon::IProject> project = requiredShellProject();
        project->loadSettings();
    } catch (_com_error& error) {
        // Only the cancel code is passed over; other COM errors are shown with their description.
        // This handler announces no event itself.
        if (error.Error() != kOperationCancelled)
            showExpanded("Failed to load project.", error);
    } catch (...) {
        showMessage("Failed to load project. Unknown error.");
    }
}
