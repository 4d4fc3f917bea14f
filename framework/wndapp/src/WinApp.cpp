/*
 * Runs the application from command line to shutdown around a set of loadable components.
 * InitInstance creates the component manager with the application's own factory, loads and
 * initialises the components, then asks them for the main frame and tells them which files to
 * open. The name for the registry settings also comes from a component, so a provisional profile
 * serves until it is known. Messages posted by other threads wake the GUI thread through
 * setZMessage, and a message hook has them delivered.
 */
#include "Zfw/Mfc/App/WinApp.h"

#include <objbase.h>

#include <exception>
#include <fstream>
#include <string>

#include "ComponentFolder.h"
#include "OwnString.h"
#include "Resource.h"
#include "Zfw/Mfc/App/SettingsDlg.h"
#include "Zfw/Mfc/App/SplashWnd.h"
#include "Zfw/Mfc/App/AppClassFactory.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "Zcm/Exception.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Exception.h"
#include "Zfw/Mfc/App/Ids.h"
#include "Zfw/Mfc/App/RegistryProfile.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"
#include "Zfw/Mfc/IAppWnd.h"
#include "ztk/ini_file.h"
#include "ztk/path.h"
#include "ztk/single_lock.h"

namespace Zfw {
namespace Mfc {
namespace App {

namespace {

const char* const kRegistryRoot = "Software";
const char* const kDefaultAppName = "ZFramework";
const char* const kComponentMask = "*.zcm";

// Components receive these notifications as bare numbers, so a change here has to be matched in
// every component that listens.
const unsigned long kNotifyAppStarted = 0x0FD92545;
const unsigned long kNotifyOpenProject = 0x6AD51E14;
const unsigned long kNotifyOpenDocument = 0xCBFFFC41;

const char* const kCannotInitFramework = "Cannot Initialize FrameWork!";
const char* const kCannotInitComponent = "Application Error: Cannot initialize component '%s'";
const char* const kDocManagerNotFound = "Document manager component not found";
const char* const kCommandLineError = "Command line error:\n";

ztk::string makeAppUID()
{
    // Zeroed first, so the text keeps its shape even if CoCreateGuid fails: one GUID in braces, 38
    // characters, made anew at each start.
    GUID guid{};
    CoCreateGuid(&guid);
    ztk::string text;
    text.format("{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
    return text;
}

void debugLine(const ztk::string& text)
{
    OutputDebugStringA(("ZfwMfcWndApp: " + text + "\n").c_str());
}

// The 1-based line of the key in the section of an INI file (the section's own line when the
// key is missing); 0 when the file or the section cannot be found.
unsigned int profileLine(const ztk::string& file, const ztk::string& section, const char* key)
{
    std::ifstream stream(file.c_str());
    std::string read;
    unsigned int number = 0;
    unsigned int sectionLine = 0;
    const ztk::string header = "[" + section + "]";
    while (std::getline(stream, read)) {
        ++number;
        ztk::string line(read.c_str());
        line.trim(" \t\r");
        if (!line.empty() && line[0] == '[') {
            // The next header ends the search, so a key of the same name in a later section is not
            // taken for this one.
            if (sectionLine)
                break;
            if (_stricmp(line.c_str(), header.c_str()) == 0)
                sectionLine = number;
            continue;
        }
        const size_t equals = read.find('=');
        if (!sectionLine || equals == std::string::npos)
            continue;
        ztk::string name(read.substr(0, equals).c_str());
        name.trim(" \t");
        if (_stricmp(name.c_str(), key) == 0)
            return number;
    }
    return sectionLine;
}

} // namespace

// The order counts: openDocsFromCmdLine takes entry 0 as the project command and entry 1 as the
// document command.
const char* const WinApp::sm_CommandIDs[2] = {"Project", "Document"};

BEGIN_MESSAGE_MAP(WinApp, CWinApp)
    ON_COMMAND(Ids::MID_FILE_PRINT_SETUP, OnFilePrintSetup)
    ON_COMMAND(Ids::MID_APP_PROP, OnAppProp)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

WinApp::WinApp(LPCSTR appName)
    : CWinApp(appName), parser(new CmdLineParser), messageManager(*this), zMessagePosted(false), hook(nullptr),
      exiting(false)
{
    // MFC takes the arguments from the C runtime, so they can be parsed this early. InitInstance
    // and openDocsFromCmdLine later read the result from parser.
    parseCmdLine();
    // Last: the hook sees every message this (the GUI) thread retrieves, in modal loops too.
    hook = SetWindowsHookExA(WH_GETMESSAGE, &WinApp::getMessageHook, nullptr, GetCurrentThreadId());
}

WinApp::~WinApp()
{
    // The hook procedure looks up the application object at each wake-up, so it has to go before
    // that object does.
    if (hook)
        UnhookWindowsHookEx(hook);
}

template <class Interface>
ztk::auto_ptr<Interface> WinApp::queryInterface()
{
    // Null means that the manager does not exist yet or that the object found is not of this
    // interface. Callers treat both as "not available".
    if (!compMgr)
        return {};
    const ztk::auto_ptr<Zcm::Interface> found = compMgr->createInterface(Interface::ID);
    return dynamic_cast<Interface*>(found.get());
}

void WinApp::showError(const ztk::string& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

void WinApp::initAppObjects()
{
    appUID = makeAppUID();
    // Until the components tell the application's name, settings go below the framework's own
    // key: an empty name would put them straight below HKEY_CURRENT_USER\Software.
    const ztk::string provisionalName = m_pszRegistryKey && *m_pszRegistryKey ? m_pszRegistryKey : kDefaultAppName;
    appProfile = new RegistryProfile(provisionalName, kRegistryRoot, HKEY_CURRENT_USER);
    threadContainer = new Zfw::ThreadContainer;
    compMgr = new Zcm::CompMgrImp;
    InitMenus();
    // Done before loadComponents, because shutdownComponents looks for the application's own
    // factory at index 0.
    addAdditionalClassFactories();
}

BOOL WinApp::InitInstance()
{
    initAppObjects();
    if (!processCmdLine())
        return FALSE;
    if (!loadComponents())
        return FALSE;

    // The order matters: only a loaded component can tell the name, and the final profile must be
    // in place before the components initialise, or they would read settings below the provisional
    // name.
    const ztk::string appName = getAppName(false);
    SetRegistryKey(appName.c_str());
    appProfile = new RegistryProfile(appName, kRegistryRoot, HKEY_CURRENT_USER);
    Zfw::Mfc::FileOpenSaveDlgEx::setProfile(appProfile);

    if (!initializeComponents())
        return FALSE;
    versionProfile = new RegistryProfile(getAppName(true), kRegistryRoot, HKEY_CURRENT_USER);
    initMFC();

    if (!executeNoFrameTask()) {
        shutdownComponents();
        return FALSE;
    }
    if (!InitMainFrame()) {
        showError(frameworkFailureText());
        return FALSE;
    }
    const ztk::auto_ptr<IAppWnd> appWnd = queryInterface<IAppWnd>();
    if (!appWnd)
        return FALSE;
    appWnd->showMainFrame(m_nCmdShow);
    if (m_pMainWnd)
        m_pMainWnd->UpdateWindow();

    // showSplashScreen takes over the bitmap from getLogo. It comes after showMainFrame because
    // the splash centres itself on the main window only when that is visible.
    if (const ztk::auto_ptr<Zfw::IAppLogo> logo = queryInterface<Zfw::IAppLogo>())
        SplashWnd::showSplashScreen(parser->m_bShowSplash != FALSE, logo->getLogo(), m_pMainWnd);

    // Components hear of the start before they are asked to open documents, and both happen with
    // the main frame in place.
    notifyAppStarted();
    openDocsFromCmdLine();
    return TRUE;
}

int WinApp::Run()
{
    // An exception leaves MFC's message loop. After the report the loop is entered again, so one
    // failed command does not end the program.
    for (;;) {
        try {
            return CWinApp::Run();
        } catch (const ztk::exception& e) {
            showError("(ztk) Application Error : " + e.get_message());
        } catch (const std::exception& e) {
            showError(ztk::string("(STD) Application Error : ") + e.what());
        } catch (CException* e) {
            char text[256] = {};
            e->GetErrorMessage(text, sizeof text);
            showError(ztk::string("(MFC) Application Error : ") + text);
            // MFC exceptions are thrown as pointers, and whoever catches one must release it with
            // Delete.
            e->Delete();
        }
        // An exception on the way out ends the program; any other lets the loop go on.
        if (exiting)
            return -1;
    }
}

void WinApp::OnAppExit()
{
    // Posted, not sent: the command comes through the active worksheet's routing, which holds the
    // worksheet while it runs; the close sequence shuts the components down, so it must run once
    // that routing has let go of what the components made.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->PostMessage(WM_CLOSE);
}

int WinApp::ExitInstance()
{
    // Set before the base class runs, so that an exception from there makes Run return -1 instead
    // of starting the message loop again.
    exiting = true;
    return CWinApp::ExitInstance();
}

BOOL WinApp::PreTranslateMessage(MSG* msg)
{
    if (SplashWnd::preTranslateAppMessage(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

CDocument* WinApp::OpenDocumentFile(LPCSTR fileName)
{
    return CWinApp::OpenDocumentFile(fileName);
}

ztk::string WinApp::getAppFolderPath()
{
    // MFC derives the help file path from the program's own path, so cutting off the file name
    // leaves the program's folder: C:\App\Prog.HLP gives C:\App\. Code that sets another help path
    // moves this folder too, and with it the place where components are looked for.
    ztk::path folder(m_pszHelpFilePath ? m_pszHelpFilePath : "");
    folder.remove_file_spec();
    return folder.add_back_slash();
}

void WinApp::setAppStartupProfilePath(const ztk::string& fileName)
{
    ztk::path path(getAppFolderPath());
    // If the file does not exist the profile stays unset, and loadComponents then searches the
    // whole program folder. To have an effect, this call must come before InitInstance loads the
    // components.
    if (path.append(fileName.c_str(), false) && path.file_exists()) {
        startupProfile = new ztk::ini_file(path.c_str());
        startupProfilePath = path.c_str();
    }
}

ztk::string WinApp::frameworkFailureText() const
{
    ztk::string text(kCannotInitFramework);
    // Sections skipped for an empty path are listed here, as a component that was not loaded may
    // be the reason why there is no main frame.
    for (const ztk::string& where : emptyPathSections)
        text += "\n" + where;
    return text;
}

bool WinApp::loadComponents()
{
    if (!startupProfile) {
        compMgr->findComponents(getAppFolderPath(), kComponentMask);
        return true;
    }
    // PathNumber=2 reads the sections [path0] and [path1]; a missing PathNumber loads nothing.
    const long sections = startupProfile->read_int("Components", "PathNumber", 0);
    for (long i = 0; i < sections; ++i) {
        ztk::string section;
        section.format("path%ld", i);
        loadComponentSection(section);
    }
    return true;
}

void WinApp::loadComponentSection(const ztk::string& section)
{
    const bool loadAll = startupProfile->read_bool(section, "LoadAll", false);
    const ztk::string relative = startupProfile->read_string(section, "path", "");
    if (relative.empty()) {
        ztk::string where;
        where.format("%s, line %u: [%s] path= is empty, its components were not loaded", startupProfilePath.c_str(),
                     profileLine(startupProfilePath, section, "path"), section.c_str());
        // Kept for frameworkFailureText: the user sees the line only if the main frame cannot be
        // made, otherwise it goes just to the debug output.
        emptyPathSections.push_back(where);
        debugLine(where);
        return;
    }
    ztk::string folder;
    // The check comes before any search, so findComponents gets no folder outside the program's
    // tree from a start-up file.
    if (!componentFolder(getAppFolderPath(), relative, folder)) {
        debugLine("refused folder outside the program's folder: [" + section + "] path=" + relative);
        return;
    }
    // With LoadAll the folder is searched by mask, and NumberOfComponents and the ComponentN keys
    // are not read.
    if (loadAll) {
        compMgr->findComponents(folder, kComponentMask);
        return;
    }
    const long count = startupProfile->read_int(section, "NumberOfComponents", 0);
    for (long j = 0; j < count; ++j) {
        ztk::string key;
        key.format("Component%ld", j);
        const ztk::string name = startupProfile->read_string(section, key, "");
        // NumberOfComponents=2 asks for Component0 and Component1. A missing or empty entry is
        // passed over silently, a refused one is logged, and the loop goes on in both cases.
        if (isComponentFileName(name))
            compMgr->findComponents(folder, name);
        else if (!name.empty())
            debugLine("refused component name: [" + section + "] " + key + "=" + name);
    }
}

bool WinApp::parseCmdLine()
{
    try {
        // ParseParam throws from inside this call, so commands read before the faulty argument
        // stay in the parser and later arguments are not read.
        ParseCommandLine(*parser);
    } catch (const CmdLineParser::CmdLineParseError& e) {
        showError(kCommandLineError + e.get_message());
        return false;
    }
    return true;
}

bool WinApp::initMFC()
{
    AfxOleInit();
    AfxEnableControlContainer();
    AfxInitRichEdit();
    // Reads the list of the four most recent files from the registry, so SetRegistryKey must have
    // been called before.
    LoadStdProfileSettings(4);
    return true;
}

bool WinApp::InitMainFrame()
{
    const ztk::auto_ptr<IAppWnd> appWnd = queryInterface<IAppWnd>();
    if (!appWnd)
        return false;
    // Besides giving the frame its message manager, this makes it MFC's main window, whose
    // destruction ends the message loop.
    m_pMainWnd = appWnd->createMainFrame(&messageManager);
    return m_pMainWnd != nullptr;
}

// A factory without interface 3 has nothing to initialise.
bool WinApp::initializeComponents()
{
    for (unsigned long i = 0; i < compMgr->getComponentsNumber(); ++i) {
        const ztk::auto_ptr<Zcm::Interface> found = compMgr->getClassFactory(i)->createInterface(Zcm::IComponentInfo::ID);
        Zcm::IComponentInfo* info = dynamic_cast<Zcm::IComponentInfo*>(found.get());
        if (!info || info->initialize())
            continue;
        ztk::string text;
        // A null name must not reach %s, so it is replaced by empty text.
        text.format(kCannotInitComponent, info->getName() ? info->getName() : "");
        showError(text);
        return false;
    }
    return true;
}

void WinApp::shutdownComponents()
{
    const unsigned long count = compMgr->getComponentsNumber();
    auto refuses = [this](unsigned long i) {
        const ztk::auto_ptr<Zcm::Interface> found = compMgr->getClassFactory(i)->createInterface(Zcm::IComponentInfo::ID);
        Zcm::IComponentInfo* info = dynamic_cast<Zcm::IComponentInfo*>(found.get());
        return info && !info->shutdown();
    };
    // The application's own refusal (threads still running) must come before any module went.
    const bool ownFirst = count > 0 && dynamic_cast<AppClassFactory*>(compMgr->getClassFactory(0).get()) != nullptr;
    if (ownFirst && refuses(0))
        return;
    // Goes backwards, so components loaded later go first. With four components and the
    // application's own at index 0, which was asked above, the order is 3, 2, 1; without it the
    // loop runs on to 0. The first refusal ends the walk, and the components already asked have
    // been shut down by then.
    for (unsigned long i = count; i-- > (ownFirst ? 1u : 0u);) {
        if (refuses(i))
            return;
    }
}

void WinApp::InitMenus()
{
    ResSwitcher ownResources;
    // Emptied first, so a repeated call does not double the entries.
    menuButtons.clear();
    bitmaps.clear();
    menuButtons.push_back(new MenuItem::ButtonPopUp(IDS_FILE_POPUP, 0));
    menuButtons.push_back(new MenuItem::ButtonPopUp(IDS_TOOLS_POPUP, 10000));
    bitmaps.push_back(new ToolBar::Bitmap(Ids::MID_APP_PROP, IDS_OPTIONS_COMMAND, IDB_OPTIONS_COMMAND, IDS_VIEW_GROUP));
}

ztk::auto_ptr<MenuItem> WinApp::getMenuButton(unsigned long index) const
{
    // An index past the end gives a null pointer, not an error.
    return index < menuButtons.size() ? menuButtons[index] : ztk::auto_ptr<MenuItem>();
}

ztk::auto_ptr<ToolBar::Bitmap> WinApp::getBitmap(unsigned long index) const
{
    return index < bitmaps.size() ? bitmaps[index] : ztk::auto_ptr<ToolBar::Bitmap>();
}

void WinApp::getMenuItemList(MenuItemList& list, const ztk::string& popupName) const
{
    ResSwitcher ownResources; // the command's caption is one of this library's strings
    // The popup is recognised by its caption in this library's string table, so the caller must
    // pass exactly that text, in the language in use.
    if (popupName != static_cast<const char*>(ownString(IDS_TOOLS_POPUP)))
        return;
    list.push_back(new MenuItem::Separator(9000));
    list.push_back(new MenuItem::Button(Ids::MID_APP_PROP, IDS_OPTIONS_COMMAND, 9010));
}

bool WinApp::mayShutdown()
{
    if (!threadContainer)
        return true;
    ztk::string text;
    {
        // Count and first thread are read under one lock, so that the thread counted cannot leave
        // the container before its name is taken.
        ztk::single_lock guard(threadContainer->getSyncObject(), true);
        if (threadContainer->getThreadNumber() == 0)
            return true;
        const ztk::auto_ptr<ztk::kernel_obj> first = threadContainer->getThread(0);
        text.format(static_cast<const char*>(ownString(IDS_THREAD_UNFINISHED)), first ? first->get_name().c_str() : "");
    }
    // Shown after the lock is released: the box stays open until the user answers, and threads
    // needing the container would wait all that time.
    showError(text);
    return false;
}

void WinApp::OnAppProp()
{
    // The application's page template is found through the resource handle while the sheet runs;
    // other modules' templates along the resource chain.
    ResSwitcher ownResources;
    SettingsDlg dialog(compMgr);
    dialog.DoModal();
}

// No component listening is no reason to fail the start.
void WinApp::notifyAppStarted()
{
    try {
        compMgr->notify(kNotifyAppStarted, nullptr);
    } catch (const Zcm::Exception& e) {
        // Other component errors are real failures and are passed on.
        if (e.get_type() != Zcm::Exception::component_not_found)
            throw;
    }
}

bool WinApp::openDocuments(const std::vector<ztk::string>& paths)
{
    notifyOpening(kNotifyOpenDocument, paths);
    return true;
}

bool WinApp::openProject(const ztk::string& path)
{
    notifyOpening(kNotifyOpenProject, {path});
    return true;
}

// The document manager opens what it is told; its errors are shown.
void WinApp::notifyOpening(unsigned long code, const std::vector<ztk::string>& paths)
{
    // The try block encloses the whole loop, so the first path that fails also ends the opening of
    // those after it.
    try {
        for (const ztk::string& path : paths)
            compMgr->notify(code, path.c_str());
    } catch (const Zfw::Exception& e) {
        showError(e.get_message());
    } catch (const Zcm::Exception& e) {
        if (e.get_type() == Zcm::Exception::component_not_found)
            showError(kDocManagerNotFound);
    }
}

bool WinApp::openDocsFromCmdLine()
{
    const ztk::string project = sm_CommandIDs[0];
    const ztk::string document = sm_CommandIDs[1];
    // A project takes precedence: if both commands are given, the documents are not opened.
    // "/Project a.prj b.prj" opens a.prj only, whereas "/Document" passes on all its parameters.
    if (parser->isCommandSet(project)) {
        const std::vector<ztk::string> params = parser->getCommandParams(project);
        // "Project" without a path opens nothing.
        return params.empty() ? true : openProject(params.front());
    }
    if (parser->isCommandSet(document))
        return openDocuments(parser->getCommandParams(document));
    return true;
}

void WinApp::addAdditionalClassFactories()
{
    compMgr->addFactory(new AppClassFactory(*this));
}

ztk::string WinApp::getAppName(bool withVersion)
{
    const ztk::auto_ptr<Zfw::IAppLogo> logo = queryInterface<Zfw::IAppLogo>();
    if (!logo)
        return kDefaultAppName;
    const Zcm::Version version = logo->getVersion();
    ztk::string name;
    name.format("%s\\%s %d.%d", logo->getCompanyName().c_str(), logo->getAppName().c_str(), version.getMajor(),
                version.getMinor());
    if (withVersion) {
        ztk::string numbers;
        numbers.format("\\%d.%d.%d.%d", version.getMajor(), version.getMinor(), version.getRelease(),
                       version.getBuild());
        name += numbers;
    }
    return name;
}

bool WinApp::processCmdLine()
{
    parser->setDefaultCommand(sm_CommandIDs[1]);
    return true;
}

bool WinApp::executeNoFrameTask()
{
    // A result of false would make InitInstance shut the components down and end the program
    // before a main frame is made.
    return true;
}

void WinApp::setZMessage()
{
    ztk::single_lock guard(lock, true);
    // One wake-up is enough for any number of queued messages, since flushQueue is called for the
    // queue as a whole. The lock is needed because posts come from several threads.
    if (zMessagePosted)
        return;
    // A wake-up that cannot be posted leaves the flag clear, so the next post tries again.
    zMessagePosted = PostThreadMessageA(m_nThreadID, Ids::MID_ZMESSAGE_RECEIVED, reinterpret_cast<WPARAM>(this), 0) != FALSE;
}

void WinApp::OnZMessageReceived(WPARAM, LPARAM)
{
    {
        ztk::single_lock guard(lock, true);
        // Cleared before the flush: a message posted meanwhile then sends a new wake-up. Cleared
        // afterwards, one queued between the end of the flush and the clearing would lie there
        // until the next post. The lock is released first, so posting threads need not wait for
        // the delivery.
        zMessagePosted = false;
    }
    messageManager.flushQueue();
}

LRESULT CALLBACK WinApp::getMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && message && message->message == Ids::MID_ZMESSAGE_RECEIVED) {
        WinApp* app = dynamic_cast<WinApp*>(AfxGetApp());
        // setZMessage puts the application's address in wParam, so a message with the same number
        // from elsewhere is not taken for a wake-up.
        if (app && message->wParam == reinterpret_cast<WPARAM>(app))
            app->OnZMessageReceived(0, 0);
    }
    // The message is passed on in every case, so other hooks still see it. Windows ignores the
    // first argument here.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
