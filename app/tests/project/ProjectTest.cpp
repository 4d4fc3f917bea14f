// The shell project over CKavrel.exe (out of process), the real helper library and the test's
// own boardsim.exe: connection settings files loaded, verified against the simulated chip and
// connected, the project replaced, refusals that keep it, saves, the commands of the
// components and the recent documents.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppTaskBar.h"
#include "BoardFixture.h"
#include "ComponentMark.h"
#include "CommandIds.h"
#include "CommandTarget.h"
#include "DialogAnswerer.h"
#include "ErrorTexts.h"
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/Exceptions.h"
#include "KavrelUtil/Components.h"
#include "KavrelUtil/Properties.h"
#include "ProjectImp.h"
#include "ShellServices.h"
#include "TestApp.h"

using Types = std::vector<unsigned long>;

namespace {

// The types of the events in the order they arrived, gathered by component 0. Tests clear it just
// before the step they check.
Types g_events;
// What the fake components offer and accept; inert unless a test sets it.
std::function<void(int component, FrameCommon::CommandDescriptors&)> g_listCommands;
// A test may set a function that refers to its own local variables, so it has to be set back to
// null before the test ends.
std::function<bool(int component)> g_executeCommand;

class EventRecorder : public FrameCommon::IEventHandler {
public:
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override { g_events.push_back(event->getType()); }
};

class Descriptor : public FrameCommon::CommandDescriptor {
public:
    explicit Descriptor(std::string text) : text(std::move(text)) {}
    ztk::string getId() const override { return "id-" + text; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return text; }
    HICON getIcon() const override { return nullptr; }

private:
    std::string text;
};

class CommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    explicit CommandHandler(int component) : component(component) {}
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget>, FrameCommon::CommandDescriptors& commands) override
    {
        if (g_listCommands)
            g_listCommands(component, commands);
    }
    // Does not look at the command, only at its own component number, so a test can choose which
    // component takes a command.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>) override
    {
        return g_executeCommand && g_executeCommand(component);
    }

private:
    int component;
};

// A component module: component 0 records the events; both offer commands.
class TestModule : public Zcm::ClassFactory {
public:
    explicit TestModule(int component) : component(component) {}
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        // Two modules are registered but only component 0 records, so each event is counted once.
        if (id == FrameCommon::IEventHandler::ID && component == 0)
            return new EventRecorder;
        if (id == FrameCommon::IComponentCommandHandler::ID)
            return new CommandHandler(component);
        return {};
    }

private:
    int component;
};

// True for a folder as well, which the first test uses.
bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A null project or a failed call counts as not connected.
bool connected(const IKV_ProjectPtr& project)
{
    VARIANT_BOOL state = VARIANT_FALSE;
    return project && SUCCEEDED(project->IsConnected(&state)) && state == VARIANT_TRUE;
}

// Two null pointers count as the same, so tests that compare projects also check that there is
// one.
bool sameObject(IUnknown* a, IUnknown* b)
{
    return FrameCommon::UnknownPtr(a).GetInterfacePtr() == FrameCommon::UnknownPtr(b).GetInterfacePtr();
}

// The name of the first component that is not the PC, or an empty text when the project has no
// other.
std::string chipNameOf(const IKV_ProjectPtr& project)
{
    std::vector<IKV_ElectronicComponentPtr> components;
    KavrelUtil::GetAllElectronicComponents(project, components);
    for (const auto& component : components)
        if (!KavrelUtil::IsPcComponent(component))
            return static_cast<const char*>(KavrelUtil::GetProperty(IKV_PropertiesPtr(component), L"Name"));
    return "";
}

// The shell with its project, the board and a settings file of the board's chip.
class Shell : public testing::Environment {
public:
    // Every test shares the shell, board and files made here. The chip database and settings file
    // are in place before the first project is loaded, so a server started by that load finds
    // them.
    void SetUp() override
    {
        theApp.startShell();
        board = std::make_unique<appkavreltest::SimulatedBoard>();
        // The database names the port of the simulated board, so the board must be running first.
        appkavreltest::writeChipDatabase(theApp.dataFolder(), board->dataPort());
        appkavreltest::waitForServerToLeave();
        projects = theApp.dataFolder() + "\\projects";
        CreateDirectoryA(projects.c_str(), nullptr);
        appkavreltest::writeSettingsFile(projects + "\\board.kv7-cfg");
        // Component 0 is added before component 1; the command test relies on their being asked in
        // this order.
        theApp.getCompMgr()->addFactory(new TestModule(0));
        theApp.getCompMgr()->addFactory(new TestModule(1));
    }
    void TearDown() override
    {
        // The project goes first and the board last, so the board is there for as long as a
        // connection to it may be open.
        theApp.getProject()->shutdown();
        // Nothing of this process holds the core server any more: it leaves on idle.
        EXPECT_TRUE(appkavreltest::serverLeft(30)) << "CKavrel.exe still runs after the shell project's shutdown";
        board.reset();
    }

    static inline std::unique_ptr<appkavreltest::SimulatedBoard> board;
    static inline std::string projects;
};

// GoogleTest takes over the object and runs it around all tests. The tests build on one another in
// the order they stand: what one leaves loaded, connected or stored as the last path is where the
// next begins.
testing::Environment* const shell = testing::AddGlobalTestEnvironment(new Shell);

ztk::auto_ptr<FrameCommon::IProject> project()
{
    return ShellServices::shellProject();
}

ztk::auto_ptr<FrameCommon::IAppSettings> settings()
{
    return ShellServices::appSettings();
}

// "(absent)" tells a setting that is missing from one that is stored empty.
std::string setting(const char* name)
{
    return settings()->hasValue(name) ? std::string(settings()->getValue(name)) : std::string("(absent)");
}

std::string boardFile()
{
    return Shell::projects + "\\board.kv7-cfg";
}

// Runs the operation; a failure it raises fails the test with its text.
bool succeeds(const std::function<void()>& operation)
{
    // A failure is recorded and returned as false instead of thrown on. The caller can stop at it
    // with ASSERT_TRUE, or ignore it as the file dialog test does.
    try {
        operation();
        return true;
    } catch (const _com_error& error) {
        ADD_FAILURE() << "COM error " << std::hex << error.Error() << ": " << ErrorTexts::comErrorText(error);
    } catch (...) {
        ADD_FAILURE() << ErrorTexts::currentText("unknown failure");
    }
    return false;
}

// Runs the operation while a second thread answers the message box or file dialog it shows;
// the box's text, "(none)" when none came.
std::string answered(UINT button, const std::function<void()>& operation)
{
    std::string text = "(none)";
    kvtest::DialogAnswerer answerer(button, [&](HWND box) {
        // Zeroed, so a dialog without this control gives an empty text, which differs from the
        // "(none)" of no dialog at all.
        char buffer[1024] = {};
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        text = buffer;
    });
    operation();
    return text;
}

} // namespace

// Runs first: nothing loaded yet.
TEST(ShellProject, StartWithoutDefaultFileOrWithLoadingOffLeavesNoProject)
{
    // The first call below is held back by this setting. Once it is removed, the second call gets
    // further and finds no default file; neither may raise an event.
    settings()->setValue("LoadLastProject", "false");
    ASSERT_FALSE(fileExists(ProjectImp::defaultSettingsPath()));
    g_events.clear();
    project()->loadLastProject();
    settings()->removeValue("LoadLastProject");
    project()->loadLastProject();
    EXPECT_EQ(g_events, Types{});
    EXPECT_FALSE(project()->getCoreProject());
    EXPECT_TRUE(fileExists(theApp.dataFolder() + "\\KavrelApp")) << "the folder of the default file is made";
}

// Loads the first project; the tests after it go on with this one.
TEST(ShellProject, LoadingAFileVerifiesTheChipConnectsAndMakesItTheDefault)
{
    g_events.clear();
    ASSERT_TRUE(succeeds([] { project()->loadSettingsFile(boardFile()); }));
    // 1 comes with the loaded project and 4 with its connection. Nothing was open before, so no 2
    // precedes them.
    EXPECT_EQ(g_events, (Types{1, 4}));
    const IKV_ProjectPtr core = project()->getCoreProject();
    ASSERT_TRUE(core);
    EXPECT_TRUE(connected(core));
    EXPECT_EQ(chipNameOf(core), appkavreltest::kChipName);
    EXPECT_EQ(setting("LastProjectPath"), boardFile());
    EXPECT_TRUE(fileExists(ProjectImp::defaultSettingsPath()));
    // Starts as false, so a call that leaves it untouched cannot pass.
    VARIANT_BOOL logging = VARIANT_FALSE;
    ASSERT_TRUE(project()->getPrintLogger());
    EXPECT_EQ(project()->getPrintLogger()->IsInitialized(&logging), S_OK);
    EXPECT_EQ(logging, VARIANT_TRUE) << "the print logger follows the project";

    // The default file itself: no copy, "LastProjectPath" stays.
    settings()->setValue("LastProjectPath", "elsewhere");
    g_events.clear();
    project()->loadLastProject();
    // A project is already open here, yet loadLastProject is expected to give just 1 and 4,
    // without the 2 that loadSettings gives when it replaces a project.
    EXPECT_EQ(g_events, (Types{1, 4}));
    // The made-up path shows that nothing was written: a load that stored its own path would have
    // replaced it.
    EXPECT_EQ(setting("LastProjectPath"), "elsewhere");
    EXPECT_TRUE(connected(project()->getCoreProject()));
    // Put back, because the file dialog test starts from this path.
    settings()->setValue("LastProjectPath", boardFile());
}

TEST(ShellProject, AChipTheBoardDoesNotAnswerIsRefusedAndTheProjectStays)
{
    // Holding the pointer also keeps the old object alive, so a new project could not turn up at
    // the same address and pass for it.
    const IKV_ProjectPtr before = project()->getCoreProject();
    ASSERT_TRUE(connected(before));
    Shell::board->setChipId("KV-GONE");
    g_events.clear();
    // The refusal comes back as a normal return. An exception here would leave the test, as
    // nothing catches it.
    const std::string text = answered(IDCANCEL, [] { project()->loadSettingsFile(boardFile()); });
    // The right name is back before anything is checked, so a failed check cannot leave the later
    // tests with a wrong chip.
    Shell::board->setChipId(appkavreltest::kChipName);
    EXPECT_EQ(text, "Chip Verification failure: Expecting chip 'KV-SIM7' but detected 'KV-GONE'.\n"
                    "Do you still want to proceed?");
    // Nothing is announced, although the connection is given back to the kept project; a save, by
    // contrast, announces 3 and 4.
    EXPECT_EQ(g_events, Types{});
    ASSERT_TRUE(project()->getCoreProject());
    EXPECT_TRUE(sameObject(project()->getCoreProject(), before));
    EXPECT_TRUE(connected(before)) << "the kept project has its connection back";
}

TEST(ShellProject, LoadSettingsReplacesTheProjectFromTheFileDialog)
{
    const IKV_ProjectPtr before = project()->getCoreProject();
    ASSERT_EQ(setting("LastProjectPath"), boardFile());
    g_events.clear();
    // The dialog starts at "LastProjectPath": OK takes that file.
    answered(IDOK, [] { succeeds([] { project()->loadSettings(); }); });
    // Replacing a project puts a 2 for the old one before the 1 and 4 of the new one.
    EXPECT_EQ(g_events, (Types{2, 1, 4}));
    const IKV_ProjectPtr after = project()->getCoreProject();
    ASSERT_TRUE(after);
    EXPECT_FALSE(sameObject(after, before));
    EXPECT_TRUE(connected(after));
    EXPECT_EQ(setting("LastProjectPath"), boardFile());

    // A cancelled dialog is the helper's cancel error and changes nothing.
    g_events.clear();
    // Stays S_OK when nothing is thrown, and the comparison below then fails.
    HRESULT code = S_OK;
    answered(IDCANCEL, [&] {
        try {
            project()->loadSettings();
        } catch (const _com_error& error) {
            code = error.Error();
        }
    });
    // The literal is unsigned and HRESULT is signed, hence the cast.
    EXPECT_EQ(code, static_cast<HRESULT>(0x8004120A));
    EXPECT_EQ(g_events, Types{});
    EXPECT_TRUE(sameObject(project()->getCoreProject(), after));
}

// Goes through three saves: one refused at the question, one that closes the connection for a
// moment, and one of a project that is already disconnected.
TEST(ShellProject, SavingAConnectedProjectAsksAndReconnects)
{
    const std::string copy = Shell::projects + "\\copy.kv7-cfg";
    std::string refusal;
    const std::string question = answered(IDNO, [&] {
        try {
            project()->saveSettingsFile(copy);
        } catch (const FrameCommon::EProject& error) {
            // Only the project's own exception is expected for a No; any other leaves the lambda
            // and fails the test.
            refusal = error.what();
        }
    });
    // Compared as a whole, with the run of spaces before the line break.
    EXPECT_EQ(question, "In order to save current settings, the connection needs to be temporarily closed."
                        "            \nDo you want to save current settings?");
    EXPECT_EQ(refusal, "Saving settings was canceled.");
    EXPECT_FALSE(fileExists(copy));
    EXPECT_TRUE(connected(project()->getCoreProject()));

    // The disconnection for the save and the connection after it are announced (3, then 4).
    g_events.clear();
    answered(IDYES, [&] { project()->saveSettingsFile(copy); });
    EXPECT_TRUE(fileExists(copy));
    EXPECT_EQ(setting("LastProjectPath"), copy);
    EXPECT_TRUE(connected(project()->getCoreProject()));
    EXPECT_EQ(g_events, (Types{3, 4}));

    // The default file only: "LastProjectPath" stays; a disconnected project is saved as it is.
    project()->getCoreProject()->Disconnect();
    // Cleared after the disconnection above, so whatever that announces is not taken for the work
    // of the save.
    g_events.clear();
    project()->saveSettingsFile("");
    EXPECT_EQ(g_events, Types{});
    EXPECT_EQ(setting("LastProjectPath"), copy);
    EXPECT_FALSE(connected(project()->getCoreProject()));
    // Connected again, because the first command test requires an open connection.
    project()->getCoreProject()->Connect();
}

TEST(ShellProject, CommandsComeGroupedByComponentAndRunAtTheFirstTaker)
{
    std::vector<int> asked;
    g_listCommands = [](int component, FrameCommon::CommandDescriptors& commands) {
        // Component 0 offers "c0a" and component 1 offers "c1a" and "c1b", so the expected order
        // shows both the grouping and the order within a group.
        commands.push_back(new Descriptor("c" + std::to_string(component) + "a"));
        if (component == 1)
            commands.push_back(new Descriptor("c1b"));
    };
    g_executeCommand = [&](int component) {
        asked.push_back(component);
        return component == 1;
    };
    // The entry put in beforehand must be gone afterwards: getCommands replaces the list, while
    // getRecentDocuments appends to it.
    FrameCommon::CommandDescriptors commands{new Descriptor("stale")};
    project()->getCommands(new FrameCommon::CommandTargetProject, commands);
    std::vector<std::string> texts;
    for (const auto& command : commands)
        texts.push_back(command->getText());
    EXPECT_EQ(texts, (std::vector<std::string>{"c0a", "c1a", "c1b"}));
    // The command run is "c0a" of component 0, yet component 1 takes it. Components are asked in
    // order whoever offered the command, and the first true ends the search.
    EXPECT_TRUE(project()->executeCommand(commands.front()));
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));

    // When every component declines, the answer is false and not an exception.
    g_executeCommand = [](int) { return false; };
    EXPECT_FALSE(project()->executeCommand(commands.front()));
    std::string failure;
    try {
        // An empty command is an error, unlike a command that nobody takes.
        project()->executeCommand({});
    } catch (const std::exception& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "Failed to execute command.\nInvalid parameter.");

    // A component that raises a COM error while listing makes the whole call fail.
    g_listCommands = [](int, FrameCommon::CommandDescriptors&) { _com_issue_error(E_ACCESSDENIED); };
    try {
        project()->getCommands(new FrameCommon::CommandTargetProject, commands);
        failure.clear();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure.rfind("Failed to retreive commands for target specified.\n", 0), 0u) << failure;
    // The system's text for the error depends on its language, so the test checks only that
    // something follows the first line.
    EXPECT_GT(failure.size(), std::string("Failed to retreive commands for target specified.\n").size());
    // Back to offering and taking nothing, as the other tests expect.
    g_listCommands = nullptr;
    g_executeCommand = nullptr;
}

TEST(ShellProject, RecentDocumentsKeepTenLowerCaseNewestFirst)
{
    settings()->removeValue("RecentDocuments");
    std::vector<ztk::string> documents{"kept"};
    project()->getRecentDocuments(documents);
    EXPECT_EQ(documents, std::vector<ztk::string>{"kept"}) << "an absent list appends nothing";

    // Eleven documents go in and ten stay: Doc1, the oldest, drops out. The paths are stored in
    // lower case.
    for (int i = 1; i <= 11; ++i)
        project()->addRecentDocument("C:\\Work\\Doc" + std::to_string(i) + ".csv", true);
    EXPECT_EQ(setting("RecentDocuments"), "c:\\work\\doc11.csv|c:\\work\\doc10.csv|c:\\work\\doc9.csv|"
                                          "c:\\work\\doc8.csv|c:\\work\\doc7.csv|c:\\work\\doc6.csv|"
                                          "c:\\work\\doc5.csv|c:\\work\\doc4.csv|c:\\work\\doc3.csv|"
                                          "c:\\work\\doc2.csv");

    struct Case {
        bool moveToFront;
        const char* front;
    };
    // Doc9 stands third in the list. Without the move doc11 stays in front, and with it doc9 gets
    // there. The case without the move has to come first, while the order is still untouched.
    for (const Case& c : {Case{false, "c:\\work\\doc11.csv"}, Case{true, "c:\\work\\doc9.csv"}}) {
        g_events.clear();
        project()->addRecentDocument("C:\\WORK\\DOC9.CSV", c.moveToFront);
        // Emptied each time, because getRecentDocuments would add to the ten of the last round.
        documents.clear();
        project()->getRecentDocuments(documents);
        // Still ten: the path in capitals is recognised as the stored one and not added a second
        // time.
        ASSERT_EQ(documents.size(), 10u);
        EXPECT_EQ(documents.front(), c.front) << c.moveToFront;
        EXPECT_EQ(g_events, Types{10}) << "written back and announced either way";
    }
}

namespace {

// Stands in for a menu item when a command's state is asked. Enable only notes the answer, so no
// menu or window is needed, and a handler that never calls it reads as disabled.
class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

// Every dialog the operation shows on this thread, answered with the button; the texts of
// their static 0xFFFF (empty for a file dialog), none when nothing was shown.
std::vector<std::string> boxesShown(UINT button, const std::function<void()>& operation)
{
    // Shared by the two threads. The watcher fills the texts and this thread sets stop; the texts
    // are read here only after the watcher has ended, so no lock is needed.
    struct Watch {
        DWORD gui = GetCurrentThreadId();
        UINT button;
        volatile bool stop = false;
        std::vector<std::string> texts;
    } watch{GetCurrentThreadId(), button};
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* param) -> DWORD {
            auto* w = static_cast<Watch*>(param);
            // The dialogs dealt with so far. A dialog may still be visible for a round or more
            // after its button was posted, and must not be counted twice.
            std::vector<HWND> answered;
            while (!w->stop) {
                HWND found = nullptr;
                EnumThreadWindows(
                    w->gui,
                    [](HWND window, LPARAM result) -> BOOL {
                        char name[16] = {};
                        GetClassNameA(window, name, sizeof name);
                        // "#32770" is the window class of the system's dialogs, message boxes and
                        // file dialogs included. One that is not visible yet is left for a later
                        // round.
                        if (strcmp(name, "#32770") != 0 || !IsWindowVisible(window))
                            return TRUE;
                        *reinterpret_cast<HWND*>(result) = window;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&found));
                if (found && std::find(answered.begin(), answered.end(), found) == answered.end()) {
                    // Gives the dialog time to finish setting itself up before its text is read
                    // and its button pressed.
                    Sleep(200);
                    char text[1024] = {};
                    GetDlgItemTextA(found, 0xFFFF, text, sizeof text);
                    w->texts.push_back(text);
                    answered.push_back(found);
                    // Posted and not sent, so the dialog's own message loop handles it and the
                    // watcher does not wait for the result.
                    PostMessageA(found, WM_COMMAND, w->button, 0);
                }
                Sleep(50);
            }
            return 0;
        },
        &watch, 0, nullptr);
    operation();
    watch.stop = true;
    // Messages are still dispatched during the wait. Reading a dialog's text from the watcher
    // sends a message to this thread, and the two would block each other if this one merely waited
    // for the thread to end.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    CloseHandle(thread);
    return watch.texts;
}

using Texts = std::vector<std::string>;

// Sends the command the way a frame window would; true means that the shell's command target took
// it.
bool routed(UINT id)
{
    return CommandTarget::instance().OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE;
}

// Asks for the state of the Cancel command by the same route, with the recording object as the
// extra parameter.
bool cancelEnabled()
{
    RecordingCmdUI ui(ShellIds::MID_CANCEL);
    EXPECT_TRUE(CommandTarget::instance().OnCmdMsg(ShellIds::MID_CANCEL, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    return ui.enabled;
}

} // namespace

TEST(ShellCommands, ConnectDisconnectAndCancelFollowTheCoreProject)
{
    ASSERT_TRUE(connected(project()->getCoreProject()));
    // Cancel follows the connection and not a running transaction: it is enabled here although
    // there is nothing to cancel.
    EXPECT_TRUE(cancelEnabled());
    // No transaction runs: nothing to cancel, nothing shown.
    EXPECT_EQ(boxesShown(IDOK, [] { EXPECT_TRUE(routed(ShellIds::MID_CANCEL)); }), Texts{});

    g_events.clear();
    EXPECT_EQ(boxesShown(IDOK, [] { EXPECT_TRUE(routed(ShellIds::MID_KV_PROJECT_DISCONNECT)); }), Texts{});
    EXPECT_EQ(g_events, Types{3});
    EXPECT_FALSE(connected(project()->getCoreProject()));
    EXPECT_FALSE(cancelEnabled());

    g_events.clear();
    // Besides checking the command, this restores the connection that the next test needs.
    EXPECT_EQ(boxesShown(IDOK, [] { EXPECT_TRUE(routed(ShellIds::MID_KV_PROJECT_CONNECT)); }), Texts{});
    EXPECT_EQ(g_events, Types{4});
    EXPECT_TRUE(connected(project()->getCoreProject()));
    EXPECT_TRUE(cancelEnabled());
}

TEST(ShellCommands, CancelledSavesAndFileChoicesShowNothingMore)
{
    // Save and Save As alike: the question before the connection closes, answered No, is a
    // cancelled save and shows nothing after it.
    for (UINT id : {ShellIds::MID_KV_PROJECT_SAVE_SETTINGS, ShellIds::MID_KV_PROJECT_SAVE_SETTINGS_AS}) {
        // Called directly, saveSettingsFile throws "Saving settings was canceled." after a No. The
        // command must swallow that, so exactly one box is seen.
        const Texts boxes = boxesShown(IDNO, [&] { EXPECT_TRUE(routed(id)); });
        ASSERT_EQ(boxes.size(), 1u) << id;
        EXPECT_EQ(boxes.front().rfind("In order to save current settings", 0), 0u) << boxes.front();
        EXPECT_TRUE(connected(project()->getCoreProject()));
    }
    // Load Settings' file dialog cancelled: only the dialog.
    const IKV_ProjectPtr before = project()->getCoreProject();
    // A single empty text stands for the file dialog itself. A second entry would mean that the
    // cancel error was shown to the user.
    EXPECT_EQ(boxesShown(IDCANCEL, [] { EXPECT_TRUE(routed(ShellIds::MID_KV_PROJECT_LOAD_SETTINGS)); }), Texts{""});
    EXPECT_TRUE(sameObject(project()->getCoreProject(), before));
}

TEST(ShellCommands, AProjectThatFailsToLoadShowsWhatTheServerSaid)
{
    // The board's file with a chip feature the chip's database object does not make: the
    // server's reader refuses it with "Feature not found" naming the feature.
    std::ifstream in(boardFile(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string feature = "<feature uid=\"kvsim-stream\">";
    const size_t at = content.find(feature);
    // If the settings file no longer had this feature, the replacement would have nothing to
    // change and the test would not reach the error it is about.
    ASSERT_NE(at, std::string::npos) << content;
    content.replace(at, feature.size(), "<feature uid=\"kvsim-gone\">");
    const std::string broken = Shell::projects + "\\broken.kv7-cfg";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(broken, std::ios::binary) << content;

    const IKV_ProjectPtr before = project()->getCoreProject();
    const std::string last = setting("LastProjectPath");
    settings()->setValue("LastProjectPath", broken);
    g_events.clear();
    // The file dialog, which starts at the broken file, then the failure.
    const Texts boxes = boxesShown(IDOK, [] { EXPECT_TRUE(routed(ShellIds::MID_KV_PROJECT_LOAD_SETTINGS)); });
    // Restored before the checks, so a failed one does not leave the broken file as the last path.
    settings()->setValue("LastProjectPath", last);
    // Both dialogs get OK: the first takes the broken file, the second closes the failure message.
    ASSERT_EQ(boxes.size(), 2u);
    const std::string& shown = boxes.back();
    // Only the beginning and the error code are fixed; what else the message holds may change.
    EXPECT_EQ(shown.rfind("Failed to load project.\nFeature not found : kvsim-gone\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Error Code: 0x80045f30"), std::string::npos) << shown;
    EXPECT_EQ(g_events, Types{});
    EXPECT_TRUE(sameObject(project()->getCoreProject(), before)) << "the project stays";
    EXPECT_TRUE(connected(before));
}

TEST(ShellCommands, AHelpWindowIsKeptAboveTheDesktopsBottomMargin)
{
    const RECT desktop{0, 0, 1280, 1024};
    struct Case {
        RECT window;
        RECT kept;
    };
    // The lowest allowed bottom is 984, which is 1024 less 40. A bottom of 900 or exactly 984 is
    // kept, while 1020 becomes 984 with the top still at 500, so the window is shortened and not
    // moved. In the last case a left edge of -50 becomes 0 and the right edge stays at 400.
    for (const Case& c : {Case{{100, 100, 600, 900}, {100, 100, 600, 900}},
                          Case{{100, 100, 600, 984}, {100, 100, 600, 984}},
                          Case{{100, 500, 600, 1020}, {100, 500, 600, 984}},
                          Case{{-50, 10, 400, 300}, {0, 10, 400, 300}}}) {
        const RECT kept = CommandTarget::keptOnScreen(c.window, desktop);
        EXPECT_TRUE(EqualRect(&kept, &c.kept)) << c.window.left << "," << c.window.top << "," << c.window.right
                                               << "," << c.window.bottom;
    }
}

namespace {

IKV_ElectronicComponentPtr chipOf(const IKV_ProjectPtr& core)
{
    std::vector<IKV_ElectronicComponentPtr> components;
    KavrelUtil::GetAllElectronicComponents(core, components);
    for (const auto& component : components)
        if (!KavrelUtil::IsPcComponent(component))
            return component;
    return {};
}

// Reads the mark from the component's properties; "(absent)" means that the property is not there.
std::string markOf(const IKV_ElectronicComponentPtr& component)
{
    return static_cast<const char*>(KavrelUtil::GetProperty(IKV_PropertiesPtr(component), ComponentMark::kProperty, "(absent)"));
}

// The ids in the order the panel holds them, so that a comparison checks the order as well.
std::vector<UINT> idsOf(const CXTPTaskPanelItems& items)
{
    std::vector<UINT> ids;
    for (int i = 0; i < items.GetCount(); ++i)
        ids.push_back(items.GetAt(i)->GetID());
    return ids;
}

// Hands the event straight to the bar under test, past the component manager, so the fake
// components do not see it. Without a component the event has no target.
void send(AppTaskBar& bar, unsigned long type, const IKV_ElectronicComponentPtr& component = {})
{
    bar.onEvent(new FrameCommon::Event(
        type, component ? ztk::auto_ptr<FrameCommon::EventTarget>(new FrameCommon::EventTargetGIT(component))
                        : ztk::auto_ptr<FrameCommon::EventTarget>()));
}

} // namespace

// The workspace panel's model (no window) over the connected project of the board.
TEST(ShellTaskBar, GroupsIdsMarksAndClicksFollowTheProject)
{
    // Makes the test work when it is run alone, or after one that left the project disconnected.
    if (!connected(project()->getCoreProject()))
        ASSERT_TRUE(succeeds([] { project()->loadSettingsFile(boardFile()); }));
    const IKV_ElectronicComponentPtr chip = chipOf(project()->getCoreProject());
    ASSERT_TRUE(chip);
    // Fifty commands of each module for every target: a hundred per group and for the project.
    g_listCommands = [](int component, FrameCommon::CommandDescriptors& commands) {
        // The texts run from "c00" to "c049" for component 0 and from "c10" to "c149" for
        // component 1.
        for (int i = 0; i < 50; ++i)
            commands.push_back(new Descriptor("c" + std::to_string(component) + std::to_string(i)));
    };
    std::vector<int> ran;
    g_executeCommand = [&](int component) {
        ran.push_back(component);
        return true;
    };

    AppTaskBar bar;
    // Has to come before the first event: it makes the groups 1 and 8, which stay when a project
    // is released.
    bar.createFixedGroups();
    CXTPTaskPanel& panel = bar.getPanel();
    send(bar, FrameCommon::Event::ProjectLoaded);
    // The chip's group goes between the two fixed ones and takes the id 10000.
    EXPECT_EQ(idsOf(*panel.GetGroups()), (std::vector<UINT>{1, 10000, 8}));
    CXTPTaskPanelGroup* group = panel.FindGroup(10000);
    EXPECT_EQ(std::string(group->GetCaption()), appkavreltest::kChipName);
    EXPECT_EQ(idsOf(*group->GetItems()).front(), 10001u);
    // The group has 10000 and its hundred commands follow it, from 10001 to 10100.
    EXPECT_EQ(idsOf(*group->GetItems()).back(), 10100u);
    const std::vector<UINT> connection = idsOf(*panel.FindGroup(1)->GetItems());
    EXPECT_EQ(connection.front(), 4u) << "connected: Disconnect on top";
    EXPECT_EQ(connection.back(), 7u);
    // The project's own commands are numbered from 20000, apart from those of the components.
    EXPECT_EQ(std::count_if(connection.begin(), connection.end(), [](UINT id) { return id >= 20000; }), 100);
    EXPECT_EQ(std::string(panel.FindGroup(1)->GetCaption()), "Connection (connected)");
    EXPECT_EQ(std::string(panel.FindItem(7)->GetCaption()).rfind("Connections:\n - ", 0), 0u);
    EXPECT_EQ(markOf(chip), ComponentMark::processId()) << "the component shows this process";

    // Refreshes continue the ids and wrap below the project's commands, never reusing one in use.
    send(bar, FrameCommon::Event::ProjectConnected);
    // The same group object is filled again with new ids: 10100 was the last one used, so this
    // round starts at 10101.
    EXPECT_EQ(idsOf(*group->GetItems()).front(), 10101u);
    // The last id is now 10200. Another 110 rounds of a hundred would reach 21200, well past
    // 20000, so the numbering has to wrap on the way.
    for (int i = 0; i < 110; ++i)
        send(bar, FrameCommon::Event::ProjectDisconnected);
    std::vector<UINT> items = idsOf(*group->GetItems());
    ASSERT_EQ(items.size(), 100u);
    // 10000 belongs to the group itself and 20000 to the project's first command, so neither may
    // turn up here.
    for (UINT id : items)
        EXPECT_TRUE(id > 10000 && id < 20000) << id;
    EXPECT_EQ(std::string(panel.FindItem(20000)->GetCaption()), "c00") << "the project's first command keeps its id";
    EXPECT_EQ(panel.FindItem(20000)->GetParentGroup()->GetID(), 1u);

    // Clicks: the text item and group captions are not links; a command link runs its command.
    EXPECT_FALSE(bar.onItemNotify(XTP_TPN_CLICK, panel.FindItem(7)));
    EXPECT_FALSE(bar.onItemNotify(XTP_TPN_CLICK, group));
    // Any notification code other than a click is left alone, even on a command link.
    EXPECT_FALSE(bar.onItemNotify(2, panel.FindItem(items.front())));
    EXPECT_TRUE(bar.onItemNotify(XTP_TPN_CLICK, panel.FindItem(items.front())));
    // Both components would accept, but component 0 is asked first and ends the search; the three
    // refused notifications before ran nothing.
    EXPECT_EQ(ran, (std::vector<int>{0}));
    for (const auto& [message, handled] : std::vector<std::pair<UINT, bool>>{
             {WM_CONTEXTMENU, true}, {WM_LBUTTONDOWN, false}, {WM_RBUTTONUP, false}})
        EXPECT_EQ(bar.isMessageHandled(message, 0, 0, nullptr), handled) << message;

    // A component announced twice has two groups, the newer on top; removing takes the older.
    send(bar, FrameCommon::Event::ComponentAdded, chip);
    ASSERT_EQ(panel.GetGroups()->GetCount(), 4);
    // Read from the panel, because after the wrapping above the id of a new group cannot be told
    // in advance. Index 1 is the place right below the fixed group 1.
    const UINT newer = panel.GetGroups()->GetAt(1)->GetID();
    send(bar, FrameCommon::Event::ComponentRemoved, chip);
    EXPECT_EQ(idsOf(*panel.GetGroups()), (std::vector<UINT>{1, newer, 8}));

    // Released: the groups go and so does this process's mark, which stays nowhere.
    send(bar, FrameCommon::Event::ProjectReleased);
    EXPECT_EQ(idsOf(*panel.GetGroups()), (std::vector<UINT>{1, 8}));
    // The property itself is gone, not just emptied, once the last process has taken its id out.
    EXPECT_EQ(markOf(chip), "(absent)");
    send(bar, FrameCommon::Event::ComponentRemoved, chip);
    EXPECT_EQ(idsOf(*panel.GetGroups()), (std::vector<UINT>{1, 8})) << "a component without a group changes nothing";
    send(bar, FrameCommon::Event::ProjectLoaded);
    EXPECT_EQ(idsOf(*panel.GetGroups()), (std::vector<UINT>{1, 10000, 8})) << "loading again restarts the ids";
    // Takes this process's mark off the chip again before the bar goes.
    send(bar, FrameCommon::Event::ProjectReleased);
    g_listCommands = nullptr;
    // The function refers to the local list of runs, so it must not outlive the test.
    g_executeCommand = nullptr;
}

TEST(ShellTaskBar, TheMarkListsEachShowingProcessOnce)
{
    struct Case {
        const char* value;
        const char* id;
        const char* marked;
        const char* unmarked;
    };
    // Ids are compared as whole entries between colons, not as parts of a text: "12" is not found
    // in "1234", so adding gives "1234:12" and removing changes nothing. Adding an id already
    // listed changes nothing either, and taking 12 out of "5:12:7" leaves "5:7" with a single
    // colon.
    for (const Case& c : std::vector<Case>{{"", "1234", "1234", ""},
                                           {"1234", "12", "1234:12", "1234"},
                                           {"1234:12", "12", "1234:12", "1234"},
                                           {"1234", "1234", "1234", ""},
                                           {"5:12:7", "12", "5:12:7", "5:7"},
                                           {"123", "12", "123:12", "123"}}) {
        EXPECT_EQ(ComponentMark::withId(c.value, c.id), c.marked) << c.value << " + " << c.id;
        EXPECT_EQ(ComponentMark::withoutId(c.value, c.id), c.unmarked) << c.value << " - " << c.id;
    }
}
