/*
 * Runs the GUI program from start to exit around the framework's application class. InitInstance
 * sets up COM, the shell project and a cleared temporary folder, lets the framework start, then
 * launches the update check on its own thread. After that the message loop drives OnIdle, whose
 * first call fires an event and loads the last project, and PreTranslateMessage, which runs jobs
 * posted to the main window. ExitInstance takes things down in order of dependence, with COM
 * closed last.
 */
#include "AppKavrelApp.h"

#include <afxole.h>
#include <objbase.h>

#include "CounterLog.h"
#include "DocKeeperKey.h"
#include "ErrorInfoHook.h"
#include "FrameCommon/Event.h"
#include "Identity.h"
#include "KavrelUtil/ErrorMessage.h"
#include "LogoClassFactory.h"
#include "MenuHandler.h"
#include "ProjectImp.h"
#include "ShellServices.h"
#include "TransactionPanes.h"
#include "UpdateCheck.h"
#include "cmn/ApplicationFolders.h"
#include "kcl/Heap.h"
#include "kcl/Log.h"
#include "kcl/MessageThreadJob.h"

namespace {

const char* const kStartupProfile = "AppKavrel.ini";

// Registered while the program starts, before any worker can post a job.
[[maybe_unused]] const UINT g_jobMessage = kcl::MessageThreadJob::messageId();

bool g_firstIdleDone = false;

void disableBusyDialogs()
{
    // The filter is null when OLE has none installed, and then there are no dialogs to turn off.
    if (COleMessageFilter* filter = AfxOleGetMessageFilter()) {
        filter->EnableBusyDialog(FALSE);
        filter->EnableNotRespondingDialog(FALSE);
    }
}

} // namespace

AppKavrelApp::AppKavrelApp() = default;

AppKavrelApp::~AppKavrelApp()
{
    // Destroying a joinable std::thread terminates the process, so this covers an end without
    // ExitInstance; after ExitInstance it does nothing.
    joinUpdateThread();
}

BOOL AppKavrelApp::InitInstance()
{
    kcl::enableLowFragmentationHeap();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        MessageBoxA(nullptr, "CoInitialize Failed. Application will exit.", nullptr, MB_OK);
        ExitProcess(1);
    }
    // S_FALSE, meaning COM was already initialised on this thread, gets here too and also needs
    // its matching CoUninitialize.
    comInitialized = true;
    comsupp::installErrorInfoHook();
    ShellServices::setResourceInstance(m_hInstance);
    setAppStartupProfilePath(kStartupProfile);
    createProject();

    ztk::auto_ptr<ImpIAppLogo> logo(new ImpIAppLogo);
    const Zcm::Version version = logo->getVersion();
    DocKeeperKey::prepare(DocKeeperKey::path(logo->getCompanyName(), logo->getAppName(), version));
    cmn::clearKavrelApplicationTempFolder();

    const BOOL started = WinApp::InitInstance();
    if (started) {
        disableBusyDialogs();
        // std::thread keeps its own copy of version, so the check does not depend on this local.
        updateThread = std::make_unique<std::thread>(&UpdateCheck::run, version);
    }
    return started;
}

void AppKavrelApp::createProject()
{
    project = new ProjectImp;
}

void AppKavrelApp::addAdditionalClassFactories()
{
    WinApp::addAdditionalClassFactories();
    ShellMenus::setPopups();
    ShellServices::setComponentManager(getCompMgr());
    factory = new LogoClassFactory;
    getCompMgr()->addFactory(factory.get());
}

BOOL AppKavrelApp::OnIdle(LONG count)
{
    if (!g_firstIdleDone) {
        // Set before the call, so that an OnIdle nested inside firstIdle cannot start the same
        // work again.
        g_firstIdleDone = true;
        firstIdle();
    } else if (count == 0 && project) {
        // MFC restarts count at 0 for each idle period, so the connection is looked at once per
        // period, not on every further round.
        try {
            project->followConnection();
        } catch (...) {
            // the next change is looked at again
        }
    }
    return WinApp::OnIdle(count);
}

void AppKavrelApp::firstIdle()
{
    try {
        ShellServices::fireEvent(new FrameCommon::Event(+FrameCommon::Event::ProjectReleased));
    } catch (...) {
        // Every component had the event; one that failed on it must not end the program.
        kcl::Log::error(3, "A component failed on the first project-released event");
    }
    try {
        // The cursor object ends with the try block, so the normal cursor is back before a handler
        // shows its message box.
        CWaitCursor wait;
        project->loadLastProject();
    } catch (_com_error& error) {
        _bstr_t text("Couldn't load last project.");
        KavrelUtil::ExpandErrorMessage(text, error);
        AfxMessageBox(static_cast<const char*>(text), MB_OK);
    } catch (...) {
        AfxMessageBox("Couldn't load last project. Unknown error.", MB_OK);
    }
}

BOOL AppKavrelApp::PreTranslateMessage(MSG* msg)
{
    // The window is compared as well as the message number: the same number sent to another window
    // goes on to the framework.
    if (msg->message == kcl::MessageThreadJob::messageId() && msg->hwnd && m_pMainWnd &&
        msg->hwnd == m_pMainWnd->m_hWnd) {
        try {
            kcl::MessageThreadJob::execute(msg->lParam);
        } catch (...) {
        }
        return TRUE;
    }
    return WinApp::PreTranslateMessage(msg);
}

int AppKavrelApp::ExitInstance()
{
    CounterLog::write();
    const int code = WinApp::ExitInstance();
    // The frame let its panes go with its window: the monitor thread ends here.
    TransactionPanes::release();
    // The update check may still use the settings and the temporary folder: it ends first.
    joinUpdateThread();
    cmn::clearKavrelApplicationTempFolder();
    // The factory is null if start-up failed before the framework asked for it. Settings and
    // project are let go while COM is still open.
    if (factory)
        factory->releaseSettings();
    if (project)
        project->shutdown();
    if (comInitialized) {
        comInitialized = false;
        CoUninitialize();
    }
    return code;
}

void AppKavrelApp::joinUpdateThread()
{
    if (updateThread && updateThread->joinable())
        updateThread->join();
    // Makes a second call harmless; ExitInstance and the destructor both come here.
    updateThread.reset();
}
