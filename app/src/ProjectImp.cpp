/*
 * Keeps the program's one core project and print logger, and moves the project through loading,
 * verifying, connecting, saving and release. A new project comes from the settings helper, passes
 * acceptReplacement, which frees the board's ports and may close the document frames, and is then
 * stored, handed to the logger and announced as an event. The connection watch reports changes
 * made elsewhere, which followConnection turns into events. Commands are spread over the
 * components' handlers, and paths and recent documents are kept in the application settings.
 * Shared COM objects sit in holders that give each calling thread its own pointer.
 */
#include "ProjectImp.h"

#include <afxwin.h>
#include <direct.h>

#include <algorithm>
#include <stdexcept>

#include "AppTaskBar.h"
#include "ErrorTexts.h"
#include "FrameCommon/Exceptions.h"
#include "KavrelUtil/ErrorMessage.h"
#include "KavrelUtil/Properties.h"
#include "ShellServices.h"
#include "Zcm/Component.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentFrame.h"
#include "cmn/ApplicationFolders.h"
#include "kcl/Log.h"
#include "ztk/path.h"

using ErrorTexts::check;

namespace {

constexpr HRESULT kNoObject = E_POINTER;
constexpr size_t kMaxRecentDocuments = 10;
const char* const kRecentDocuments = "RecentDocuments";
const char* const kLastProjectPath = "LastProjectPath";

// A helper object by its ProgID, asked for T; null when any step fails.
template <class Ptr>
Ptr createHelperObject(const wchar_t* progId)
{
    // The steps run from ProgID to class id, to a created object, to OleRun, to the interface
    // wanted. Callers get null for a failure at any of them and usually turn it into an error with
    // required.
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
        return nullptr;
    IUnknown* created = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&created))) ||
        !created)
        return nullptr;
    Ptr result;
    if (SUCCEEDED(OleRun(created)))
        result = created;
    // The assignment above queries for the wanted interface and takes its own reference, so the
    // one from CoCreateInstance is given back here whether or not OleRun succeeded.
    created->Release();
    return result;
}

IProjectSettings3Ptr projectSettings()
{
    return createHelperObject<IProjectSettings3Ptr>(L"CKavrelHelper7.ProjectSettings");
}

// Raises a failed call of the helper's ProjectSettings with its error information: the object
// claims error information for IProjectSettings alone, whichever of its interfaces was called.
void checkSettings(HRESULT result, IUnknown* settings)
{
    check(result, settings, IID_IProjectSettings);
}

// The pointer or, when it is null, the COM error a call through it gives.
template <class Ptr>
const Ptr& required(const Ptr& pointer)
{
    // With no project loaded or no helper installed, a call ends as a COM error with E_POINTER,
    // which callers handle like a failed call, instead of going through a null pointer.
    if (!pointer)
        _com_issue_error(kNoObject);
    return pointer;
}

bool isConnected(IKV_Project* project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(required(project)->IsConnected(&connected), project, IID_IKV_Project);
    return connected == VARIANT_TRUE;
}

void connect(IKV_Project* project)
{
    check(required(project)->Connect(), project, IID_IKV_Project);
}

void disconnect(IKV_Project* project)
{
    check(required(project)->Disconnect(), project, IID_IKV_Project);
}

void saveSettings(IProjectSettings* settings, IKV_Project* project, const ztk::string& path, bool noPrompt)
{
    checkSettings(required(settings)->SaveConnectionSettings(0, project, _bstr_t(path.c_str()),
                                                             noPrompt ? VARIANT_TRUE : VARIANT_FALSE),
                  settings);
}

std::string narrow(BSTR text)
{
    // The false makes the wrapper take the string over without copying it, and its destructor
    // frees it after the text is copied out. A caller must not free or use the BSTR afterwards.
    return text ? std::string(static_cast<const char*>(_bstr_t(text, false))) : std::string();
}

void fire(unsigned long type)
{
    ShellServices::announce(type);
}

bool sameObject(IUnknown* a, IUnknown* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // COM guarantees one identity only for IUnknown: two interface pointers of the same object may
    // differ, but querying both for IUnknown gives equal pointers.
    FrameCommon::UnknownPtr identityA(a);
    FrameCommon::UnknownPtr identityB(b);
    return identityA && identityA.GetInterfacePtr() == identityB.GetInterfacePtr();
}

template <class Visit>
void forEachCommandHandler(Visit&& visit)
{
    // Walks the components in the manager's order and skips those without a command handler. The
    // visitor returns true to stop the walk and false to go on.
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = ShellServices::componentManager();
    const unsigned long count = manager->getComponentsNumber();
    for (unsigned long index = 0; index < count; ++index) {
        const ztk::auto_ptr<Zcm::ClassFactory> factory = manager->getClassFactory(index);
        // Holds the handler for the length of the visit; the cast pointer below has no reference
        // of its own.
        ztk::auto_ptr<Zcm::Interface> answer = factory->createInterface(FrameCommon::IComponentCommandHandler::ID);
        if (auto* handler = dynamic_cast<FrameCommon::IComponentCommandHandler*>(answer.get()))
            if (visit(*handler))
                return;
    }
}

std::vector<Zfw::Mfc::DocumentFrame*> documentFrames(const auto& frames)
{
    // A separate list lets closeFrames loop on even if closing a frame changes the registered
    // frames. Registered objects that are not document frames are left out, so they are neither
    // asked nor closed.
    std::vector<Zfw::Mfc::DocumentFrame*> found;
    for (const auto& frame : frames)
        if (auto* documentFrame = dynamic_cast<Zfw::Mfc::DocumentFrame*>(frame.get()))
            found.push_back(documentFrame);
    return found;
}

// A wait cursor that works also without a running MFC application (the shell's tests).
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back on every way out,
    // exceptions included. The system's wait cursor is shared and needs no destroying.
    WaitCursor() : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous); }
    // A copy would restore the cursor a second time, when its own life ends.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous;
};

} // namespace

ProjectImp::ProjectImp()
{
    // Without the helper the holder stays empty and construction still succeeds; the error comes
    // later, when initializePrintLogger needs the logger.
    if (const IPrintLoggerPtr logger = createHelperObject<IPrintLoggerPtr>(L"CKavrelHelper7.PrintLogger"))
        printLogger = kcl::GIT_Ptr<IPrintLogger>(logger.GetInterfacePtr());
}

ProjectImp::~ProjectImp()
{
    printLogger = {};
    coreProject = {};
    frames.clear();
}

void ProjectImp::shutdown()
{
    // The watch stops before the project it observes is let go. The logger is then detached from
    // the project while both still exist, and its result is ignored so that closing down goes on.
    connectionWatch.stop();
    if (const IPrintLoggerPtr logger = getPrintLogger())
        logger->Initialize(nullptr);
    printLogger = {};
    coreProject = {};
}

void ProjectImp::followConnection()
{
    const std::optional<bool> observed = connectionWatch.observed();
    // Nothing observed yet, or a state already dealt with: repeated calls while the connection
    // stays the same end here and do not ask the server.
    if (!observed || observed == followedState)
        return;
    // Recorded before the checks below, so one observed state is examined once, even when it leads
    // to no event.
    followedState = observed;
    AppTaskBar* bar = ShellServices::workspaceBar();
    const std::optional<bool> shown = bar ? bar->shownConnection() : std::nullopt;
    // Without a workspace bar there is no shown state to correct, and a bar that already agrees
    // needs no event. If the bar shows disconnected while the watch saw connected, the check goes
    // on to the server.
    if (!shown || *shown == *observed)
        return;
    // The watch may lag behind the shell's own connect or disconnect: only the state the server
    // gives now counts.
    const IKV_ProjectPtr current = getCoreProject();
    try {
        if (!current || isConnected(current) != *observed)
            return;
    } catch (...) {
        // A server that cannot answer confirms nothing, so no event is fired.
        return;
    }
    fire(*observed ? FrameCommon::Event::ProjectConnected : FrameCommon::Event::ProjectDisconnected);
}

void ProjectImp::getCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target, FrameCommon::CommandDescriptors& commands)
{
    // Emptied outside the wrapped part, so after a failure the caller finds only commands gathered
    // in this call, never older ones.
    commands.clear();
    ErrorTexts::wrapped(std::string("Failed to retreive commands for target specified."), [&] {
        forEachCommandHandler([&](FrameCommon::IComponentCommandHandler& handler) {
            FrameCommon::CommandDescriptors own;
            handler.listCommands(target, own);
            commands.insert(commands.end(), own.begin(), own.end());
            // Going on collects the commands of all handlers, unlike executeCommand, where the
            // first success ends the walk.
            return false;
        });
    });
}

bool ProjectImp::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    std::string head = "Failed to execute command.";
    return ErrorTexts::wrapped(head, [&](std::string& failureHead) {
        if (!descriptor)
            throw FrameCommon::ECommand("Invalid parameter.");
        // Only now is the descriptor known to be there, so the general head can be replaced by one
        // with the command's text and id.
        failureHead = ztk::string().format("Failed to execute command '%s'\n[ID: %s]", descriptor->getText().c_str(),
                                           descriptor->getId().c_str());
        bool handled = false;
        forEachCommandHandler([&](FrameCommon::IComponentCommandHandler& handler) {
            // A handler answering false passes the command to the next one. If none takes it, the
            // result is false, without an exception.
            handled = handler.executeCommand(descriptor);
            return handled;
        });
        return handled;
    });
}

ztk::string ProjectImp::defaultSettingsPath()
{
    const std::string folder = cmn::getKavrelApplicationDataFolderPath() + "\\KavrelApp";
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    // _mkdir makes only the last folder of a path, so the application data folder must exist. A
    // plain file with the folder's name also leads here, and the failing _mkdir then raises the
    // error.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        if (_mkdir(folder.c_str()) != 0)
            throw std::runtime_error("Couln't create KavrelApp folder");
    return folder + "\\DefaultSettings.kv7-cfg";
}

bool ProjectImp::verifyChips(IProjectSettings3* settings, IKV_Project* project)
{
    WaitCursor wait;
    long result = 0;
    checkSettings(required(settings)->VerifyChip(nullptr, project, &result), settings);
    // Zero passes silently, 1 is refused after a warning, and any other result lets the user
    // decide. A result of 2, for instance, shows the question; OK gives true and Cancel false.
    if (result == 0)
        return true;
    BSTR message = nullptr;
    // Stays null if the call fails, which narrow turns into an empty text; otherwise narrow frees
    // the string.
    settings->get_LastMessage(&message);
    std::string text = "Chip Verification failure: " + narrow(message);
    if (result == 1) {
        MessageBoxA(nullptr, text.c_str(), "Chip Verification", MB_ICONWARNING);
        return false;
    }
    text += "\nDo you still want to proceed?";
    return MessageBoxA(nullptr, text.c_str(), "Chip Verification", MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

bool ProjectImp::acceptReplacement(IProjectSettings3* settings, IKV_Project* replacement, bool askFrames)
{
    // The board's ports take one connection: the current project lets them go while the new
    // one is verified, and takes them back when the new one is refused.
    const IKV_ProjectPtr current = getCoreProject();
    // The order matters: isConnected raises an error for null, so it is asked last. An edited
    // project that is the current object itself is not paused, since its connection is the one
    // being verified.
    const bool paused = current && !sameObject(current, replacement) && isConnected(current);
    if (paused)
        disconnect(current);
    bool accepted = false;
    try {
        // Each step runs only if the one before agreed: verification, then the question to all
        // documents, then closing. A failed verification thus leaves the open documents untouched.
        accepted = verifyChips(settings, replacement) && (!askFrames || (queryCloseFrames() && closeFrames()));
    } catch (...) {
        if (paused) {
            try {
                connect(current);
            } catch (...) {
                // The first failure is the one the caller reports.
            }
        }
        // Passes on the exception from verifying or closing, not one from reconnecting, which the
        // inner catch has ended.
        throw;
    }
    // After acceptance the old project stays disconnected, leaving the ports to the new one, which
    // the caller connects.
    if (!accepted && paused)
        connect(current);
    return accepted;
}

void ProjectImp::setCoreProject(IKV_Project* project)
{
    const IKV_ProjectPtr current = getCoreProject();
    // Storing the same object again changes nothing, so its watch and followed state carry on.
    if (project && current && sameObject(project, current))
        return;
    if (project && !FrameCommon::UnknownPtr(project))
        throw std::runtime_error("Invalid GlobalInterface pointer");
    coreProject = project ? kcl::GIT_Ptr<IKV_Project>(project) : kcl::GIT_Ptr<IKV_Project>();
    // The new project's first observed state has to count even if it equals the old one's: with
    // connected still recorded, a connected new project would be passed over in followConnection.
    followedState.reset();
    connectionWatch.watch(coreProject);
}

void ProjectImp::dropCoreProject()
{
    connectionWatch.stop();
    followedState.reset();
    coreProject = {};
}

void ProjectImp::initializePrintLogger(IKV_Project* project)
{
    const IPrintLoggerPtr logger = getPrintLogger();
    // A null project detaches the logger from the last one. A missing logger raises E_POINTER, so
    // releasing or storing a project fails without the helper.
    check(required(logger)->Initialize(project), logger, __uuidof(IPrintLogger));
}

void ProjectImp::releaseCoreProject()
{
    // The project goes first and the event last, so whoever reacts to ProjectReleased by asking
    // for the core project finds none.
    dropCoreProject();
    initializePrintLogger(nullptr);
    fire(FrameCommon::Event::ProjectReleased);
}

void ProjectImp::storeCoreProject(IKV_Project* project)
{
    // The reverse of a release: project and logger are both in place before ProjectLoaded is
    // fired. The logger gets the pointer read back from the holder.
    setCoreProject(project);
    initializePrintLogger(getCoreProject());
    fire(FrameCommon::Event::ProjectLoaded);
}

void ProjectImp::loadLastProject()
{
    const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
    // A missing value means yes. A value that is present loads only when it is exactly "true".
    if (settings->hasValue("LoadLastProject") && settings->getValue("LoadLastProject") != "true")
        return;
    const ztk::string path = defaultSettingsPath();
    if (path.empty())
        return;
    try {
        loadSettingsFile(path);
    } catch (...) {
        // No default file, a refused verification or a board that does not answer: the
        // program starts with what the load left, without a message.
    }
}

void ProjectImp::loadSettingsFile(ztk::string path)
{
    WaitCursor wait;
    const IProjectSettings3Ptr settings = projectSettings();
    IKV_ProjectPtr loaded;
    checkSettings(required(settings)->LoadConnectionSettings(0, _bstr_t(path.c_str()), &loaded), settings);
    // Open frames are not asked or closed here, unlike in loadSettings; a refusal ends the load
    // quietly with the current project kept.
    if (!acceptReplacement(settings, loaded, false))
        return;
    // Stored before saving and connecting, so if either fails the loaded project is still the
    // current one, merely disconnected.
    storeCoreProject(loaded);
    const ztk::string defaultPath = defaultSettingsPath();
    // A file from elsewhere is copied to the default file, which loadLastProject reads at the next
    // start. When the default file itself was loaded, there is nothing to copy or remember.
    if (path != defaultPath) {
        saveSettings(settings, loaded, defaultPath, true);
        rememberLastProject(path);
    }
    // The project may come back from verification already connected. The event follows in both
    // cases, since listeners have so far heard only that it was loaded.
    if (!isConnected(loaded))
        connect(loaded);
    fire(FrameCommon::Event::ProjectConnected);
}

void ProjectImp::lastProjectLocation(const ztk::string& defaultPath, ztk::string& folder, ztk::string& fileName)
{
    // Both stay empty on the early returns, so the helper's file dialog gets no suggestion.
    folder.clear();
    fileName.clear();
    const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
    if (!settings->hasValue(kLastProjectPath))
        return;
    ztk::string last = settings->getValue(kLastProjectPath);
    // For "C:/Boards/a.kv7-cfg" the slashes turn first, so the comparison with the default path
    // works. The file name "a.kv7-cfg" has 9 of the 19 characters, the left 10 give "C:\Boards\",
    // and dropping the last backslash leaves "C:\Boards".
    last.replace("/", "\\");
    if (last == defaultPath)
        return;
    const ztk::path lastPath(last.c_str());
    fileName = lastPath.find_filename();
    folder = last.left(static_cast<unsigned int>(last.size() - fileName.size()));
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
}

void ProjectImp::rememberLastProject(const ztk::string& path)
{
    const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
    settings->setValue(kLastProjectPath, path);
    settings->save();
}

void ProjectImp::loadSettings()
{
    WaitCursor wait;
    const IProjectSettings3Ptr settings = projectSettings();
    const ztk::string defaultPath = defaultSettingsPath();
    ztk::string folder;
    ztk::string fileName;
    lastProjectLocation(defaultPath, folder, fileName);
    IKV_ProjectPtr loaded;
    checkSettings(
        required(settings)->LoadConnectionSettingsEx(0, _bstr_t(folder.c_str()), _bstr_t(fileName.c_str()), &loaded),
        settings);
    if (!acceptReplacement(settings, loaded, true))
        return;
    const IKV_PropertiesPtr properties(loaded);
    // Tested before the release below, so a project without properties raises the error while the
    // current one is still stored.
    if (!properties)
        _com_issue_error(kNoObject);
    ztk::string loadedPath;
    if (KavrelUtil::HasProperty(properties, L"LoadedProjectFilePath")) {
        const _bstr_t value = KavrelUtil::GetProperty(properties, L"LoadedProjectFilePath");
        if (value.length())
            loadedPath = static_cast<const char*>(value);
    }
    // Without a reported path the default is remembered, which lastProjectLocation later treats as
    // no suggestion.
    if (loadedPath.empty())
        loadedPath = defaultPath;
    // Listeners hear ProjectReleased, ProjectLoaded and ProjectConnected in this order. Saving
    // comes before connecting, as the settings are saved with the connection closed.
    releaseCoreProject();
    storeCoreProject(loaded);
    saveSettings(settings, loaded, defaultPath, true);
    rememberLastProject(loadedPath);
    connect(loaded);
    fire(FrameCommon::Event::ProjectConnected);
}

bool ProjectImp::disconnectForSave(IKV_Project* project)
{
    // The result tells the caller whether to reconnect afterwards. A project that was not
    // connected is saved without a question and stays disconnected.
    if (!isConnected(project))
        return false;
    const int answer = MessageBoxA(nullptr,
                                   "In order to save current settings, the connection needs to be temporarily closed."
                                   "            \nDo you want to save current settings?",
                                   "Save Current Settings", MB_ICONQUESTION | MB_YESNO);
    // Declining leaves by exception, so the save ends with the connection untouched and nothing
    // written.
    if (answer != IDYES)
        throw FrameCommon::EProject("Saving settings was canceled.");
    disconnect(project);
    // The panel and the components follow: while the user picks the file (the dialog has no
    // owner) and after a save that failed, the project offers no command of a connection.
    fire(FrameCommon::Event::ProjectDisconnected);
    return true;
}

void ProjectImp::reconnectAfterSave(IKV_Project* project)
{
    connect(project);
    fire(FrameCommon::Event::ProjectConnected);
}

void ProjectImp::saveSettingsFile(ztk::string path)
{
    // Holds its own reference during the save; with no project loaded this raises E_POINTER before
    // the user is asked anything.
    const IKV_ProjectPtr project = required(getCoreProject());
    const bool wasConnected = disconnectForSave(project);
    const ztk::string defaultPath = defaultSettingsPath();
    if (path.empty())
        path = defaultPath;
    const IProjectSettingsPtr settings = createHelperObject<IProjectSettingsPtr>(L"CKavrelHelper7.ProjectSettings");
    saveSettings(settings, project, path, true);
    // The default file follows a save made elsewhere, so the next start loads the same settings.
    // With an empty path both are the same file, and one save is enough.
    if (path != defaultPath)
        saveSettings(settings, project, defaultPath, true);
    if (wasConnected)
        reconnectAfterSave(project);
    if (path != defaultPath)
        rememberLastProject(path);
}

void ProjectImp::saveSettingsAs()
{
    const IKV_ProjectPtr project = required(getCoreProject());
    const bool wasConnected = disconnectForSave(project);
    const IProjectSettings3Ptr settings = projectSettings();
    const ztk::string defaultPath = defaultSettingsPath();
    ztk::string folder;
    ztk::string fileName;
    lastProjectLocation(defaultPath, folder, fileName);
    BSTR chosen = nullptr;
    try {
        checkSettings(required(settings)->SaveConnectionSettingsEx(0, _bstr_t(folder.c_str()),
                                                                   _bstr_t(fileName.c_str()), project, VARIANT_TRUE,
                                                                   &chosen),
                      settings);
    } catch (const _com_error&) {
        // The user's cancelling or a failed save must not cost the connection: it is restored and
        // announced before the error goes on to the caller.
        if (wasConnected)
            reconnectAfterSave(project);
        throw;
    }
    // narrow frees the string the helper returned, so chosen is not used after this.
    const ztk::string path = narrow(chosen);
    if (path != defaultPath)
        saveSettings(settings, project, defaultPath, true);
    if (wasConnected)
        reconnectAfterSave(project);
    if (path != defaultPath)
        rememberLastProject(path);
}

void ProjectImp::showConnectionSettings(long parentWindow)
{
    const IProjectSettings3Ptr settings = projectSettings();
    const IKV_ProjectPtr current = getCoreProject();
    IKV_ProjectPtr edited;
    try {
        checkSettings(required(settings)->EditConnection(parentWindow, current, &edited), settings);
    } catch (...) {
        // A failed edit counts as one without a result, so both take the branch below.
        edited = nullptr;
    }
    if (!edited) {
        // The current project is kept, and its state is asked anew and announced, so listeners
        // match it after the dialog.
        if (current)
            fire(isConnected(current) ? FrameCommon::Event::ProjectConnected : FrameCommon::Event::ProjectDisconnected);
        return;
    }
    if (!acceptReplacement(settings, edited, true))
        return;
    // The old project is released before the new one connects. If saving or connecting fails, the
    // program is between projects until storeCoreProject at the end.
    releaseCoreProject();
    if (!isConnected(edited)) {
        try {
            saveSettings(settings, edited, defaultSettingsPath(), false);
        } catch (...) {
            // The default file is a convenience for the next start; the connection goes on.
        }
        try {
            connect(edited);
        } catch (_com_error& error) {
            // A failed connect is shown to the user here and goes no further, so the steps after
            // it still run.
            _bstr_t text("");
            KavrelUtil::ExpandErrorMessage(text, error);
            AfxMessageBox(static_cast<const char*>(text), MB_OK);
        }
    }
    // The new project is the current one also when connecting failed: it stays disconnected
    // and the user may connect it later.
    storeCoreProject(edited);
}

IKV_ProjectPtr ProjectImp::getCoreProject()
{
    // The false adopts the reference that get returns instead of adding another, which would never
    // be released. The result is null when no project is stored.
    return IKV_ProjectPtr(coreProject.get(), false);
}

IPrintLoggerPtr ProjectImp::getPrintLogger()
{
    return IPrintLoggerPtr(printLogger.get(), false);
}

void ProjectImp::registerFrame(ztk::auto_ptr<ztk::ref_obj> frame)
{
    ErrorTexts::wrapped(std::string("Failed to register frame."), [&] {
        if (frame)
            frames.insert(frame);
    });
}

void ProjectImp::unregisterFrame(ztk::auto_ptr<ztk::ref_obj> frame)
{
    ErrorTexts::wrapped(std::string("Failed to register frame."), [&] { frames.erase(frame); });
}

bool ProjectImp::queryCloseFrames()
{
    return ErrorTexts::wrapped(std::string("Failed to query close frame."), [&] {
        // Every document is asked before any is marked as saved, so that a later refusal
        // leaves the earlier documents still modified.
        std::vector<Zfw::Mfc::Document*> agreed;
        for (Zfw::Mfc::DocumentFrame* frame : documentFrames(frames)) {
            Zfw::Mfc::Document& document = frame->getMfcDocument();
            if (!document.canClose())
                return false;
            // Only noted here; the flags change in the second loop, once no document has refused.
            agreed.push_back(&document);
        }
        for (Zfw::Mfc::Document* document : agreed)
            document->setModifiedFlag(false);
        return true;
    });
}

bool ProjectImp::closeFrames()
{
    return ErrorTexts::wrapped(std::string("Failed to close frames."), [&] {
        // Meant to follow a successful queryCloseFrames. The first frame that stays open ends the
        // loop, and those closed before it remain closed.
        for (Zfw::Mfc::DocumentFrame* frame : documentFrames(frames))
            if (!frame->close())
                return false;
        return true;
    });
}

void ProjectImp::addRecentDocument(ztk::string path, bool moveToFront)
{
    try {
        // Paths are compared without regard to case, and new entries are stored in lower case:
        // "C:\A.kv" and "c:\a.kv" are one entry.
        path.to_lower();
        std::vector<ztk::string> documents;
        getRecentDocuments(documents);
        auto found = std::find_if(documents.begin(), documents.end(), [&](const ztk::string& entry) {
            ztk::string lower = entry;
            return lower.to_lower() == path;
        });
        if (found == documents.end()) {
            documents.insert(documents.begin(), path);
        } else if (moveToFront) {
            // Erased before the insertion, which would make the iterator invalid. Without
            // moveToFront a known path keeps its place, though the list is still saved and
            // announced.
            documents.erase(found);
            documents.insert(documents.begin(), path);
        }
        // The newest entries are in front, so the cut drops the oldest: a new path in a full list
        // of 10 makes 11, and the last one goes.
        if (documents.size() > kMaxRecentDocuments)
            documents.resize(kMaxRecentDocuments);
        ztk::string joined;
        for (size_t i = 0; i < documents.size(); ++i) {
            // The separator goes between entries only, so two paths give "a|b", the form
            // getRecentDocuments splits again.
            if (i)
                joined += "|";
            joined += documents[i];
        }
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
        settings->setValue(kRecentDocuments, joined);
        settings->save();
        fire(FrameCommon::Event::RecentDocumentsChanged);
    } catch (...) {
        // The recent list is a convenience: a failure to keep it never reaches the caller.
    }
}

void ProjectImp::getRecentDocuments(std::vector<ztk::string>& documents)
{
    try {
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
        if (!settings->hasValue(kRecentDocuments))
            return;
        // Entries are appended to what the caller passes in, so an empty vector is needed to get
        // the stored list alone.
        for (const ztk::string& entry : settings->getValue(kRecentDocuments).split("|", true))
            documents.push_back(entry);
    } catch (...) {
        // As in addRecentDocument: the list keeps what was appended so far.
    }
}
