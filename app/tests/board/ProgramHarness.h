// AppKavrel.exe run by a GUI test: a scratch program folder (the program, its start-up file and
// the component modules copied from the build's bin folder), data and temporary folders of its
// own, and the program started there with the libraries found through PATH. BoardProgram adds
// the board: the test's own boardsim.exe, the fixture chip database and a default connection
// settings file, so that the program loads and connects the chip's project at its first idle.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "cmn/testing/TempFolder.h"
#include "guiprobe/Probe.h"
#include "guiprobe/Windows.h"

namespace appkavreltest {

using Lines = std::vector<std::string>;

// Polls the condition every 50 ms until it holds or the time is up; the last answer.
using guiprobe::waitFor;

// The folder of the running test program, where the build puts every program and module.
std::string binFolder();
Lines linesOf(const std::string& path);
std::string contentOf(const std::string& path);
bool exists(const std::string& path);

// The command id that the test main frame logged for a menu entry ("menu <popup>|<caption>|<id>"),
// 0 when it has none.
unsigned menuCommand(const Lines& lines, const std::string& entry);
// The first child window (at any depth) whose text is the text; null when there is none.
HWND findChildWithText(HWND parent, const char* text);
// The window's text and its children's, " | "-joined, read without sending it a message.
std::string textsOf(HWND window);
// Ctrl and the key pressed and let go as the keyboard gives them (SendInput), after the top-level
// window is made the foreground one: they reach the window that has the focus in that program.
void pressWithControl(HWND topLevel, char key);

// A component module of the program: the file in the bin folder, loaded under the name.
struct Module {
    std::string file;
    std::string name;
};

// The test main frame (tests/frame/ShellFrameModule.cpp) under the name "ShellFrame".
Module testFrame();
// The GUI probe (tools/guiprobe): BoardProgram::probe() asks it.
Module guiProbe();

// The program as the build ships it: AppKavrel.exe, the shipped start-up profile "AppKavrel.ini",
// every module it names and the files the modules keep beside them, copied from the bin folder;
// modules a test adds (its probe) are loaded after the shipped ones, under lines of their own.
struct ShippedProgram {
    std::vector<Module> added;
    // Run on the fixture chip database's folder after it is written, before the chip's project
    // is saved from it (BoardProgram).
    std::function<void(const std::string& appData)> chipDatabase;
    // Lines appended to the profile after the shipped ones (a module's own section).
    std::string profileLines;
};

// The modules the shipped "AppKavrel.ini" of the bin folder names, in its order.
std::vector<std::string> shippedModules();

// Program, data and temporary folders for one run, removed afterwards.
class ProgramFolders {
public:
    explicit ProgramFolders(const std::vector<Module>& modules);
    explicit ProgramFolders(const ShippedProgram& shipped);

    std::string program() const { return folder.file("program"); }
    std::string data() const { return folder.file("appdata"); }
    std::string temp() const { return folder.file("temp"); }
    // For the files a test opens in the program: the program empties its temporary folder.
    std::string documents() const { return folder.file("documents"); }
    // What the test main frame logs (KV_APPKAVREL_TEST_LOG).
    std::string log() const { return folder.file("shell.log"); }
    std::string settingsFile() const { return data() + "\\KavrelApp\\Settings.xml"; }
    std::string defaultSettingsFile() const { return data() + "\\KavrelApp\\DefaultSettings.kv7-cfg"; }
    std::string sharedLog() const { return data() + "\\SharedClasses.log"; }
    // Where the GUI probe logs its answers (KV_GUI_PROBE_LOG); not in the temporary folder, which
    // the program empties when it starts.
    std::string probeLog() const { return folder.file("guiprobe.log"); }

private:
    cmn::testing::TempFolder folder;
};

// AppKavrel.exe started in the folders, terminated by the destructor if it still runs.
class Program {
public:
    explicit Program(const ProgramFolders& folders);
    // The program of another folder (the bin folder, with its shipped start-up profile) on the
    // folders' data and temporary folders.
    Program(const ProgramFolders& folders, const std::string& programFolder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running() const;
    // The exit code, or STILL_ACTIVE when it did not end within a minute.
    DWORD exitCode();
    DWORD id() const { return info.dwProcessId; }
    // A visible top-level window of the program with the class and title (null: any).
    HWND window(const char* className, const char* title) const;
    // The program's main frame, a visible window with an MDI client, once it is there within the
    // seconds; null otherwise.
    HWND mainFrame(int seconds = 60) const;
    // The program's visible top-level windows, "class: texts" each on a line of its own, for
    // failure messages.
    std::string shownWindows() const;

private:
    PROCESS_INFORMATION info{};
};

// (name, value) pairs of the application settings.
using Settings = std::vector<std::pair<std::string, std::string>>;

// The board's data in the folders: the chip database, the default connection settings file of
// the board's chip (made by CKavrel.exe started with that data folder) and Settings.xml with the
// settings; KAVREL_APPDATA_FOLDER of this process names the data folder afterwards.
// chipDatabase, when given, edits the chip database before the settings file is made from it.
void prepareBoardData(const ProgramFolders& folders, const SimulatedBoard& board, const Settings& settings,
                      const std::function<void(const std::string& appData)>& chipDatabase = {});

// The window of the test main frame.
inline constexpr const char* kFrameTitle = "Kavrel test shell";

// An entry of the workspace panel as the test frame logs it on request: a group, or an item of
// the group above it with its centre in the panel's client area.
struct LoggedPanelEntry {
    bool group = false;
    unsigned id = 0;
    std::string caption;
    std::string tooltip;
    POINT centre{};
};

// The GUI board harness: boardsim.exe with the fixture chip, the chip database in the program's
// data folder, the chip's project saved as the default settings file (CKavrel.exe, out of
// process, started with that data folder), then AppKavrel.exe with the modules. The
// constructor returns once the main window is there and the first idle connected the project
// (the test frame logged events 1 and 4); it fails the test (ADD_FAILURE) otherwise. The
// destructor closes the program and waits until CKavrel.exe has left.
class BoardProgram {
public:
    // settings: (name, value) pairs the program finds in its Settings.xml at start; chipDatabase,
    // when given, edits the chip database's folder before the settings file is made from it.
    // Without the test frame among the modules (the MDI shell's main frame instead), the
    // constructor returns once the main window with its MDI client is there.
    explicit BoardProgram(const std::vector<Module>& modules = {testFrame()}, const Settings& settings = {},
                          const std::function<void(const std::string& appData)>& chipDatabase = {});
    // The shipped program (the MDI shell's main frame; no test frame, so no log): the constructor
    // returns once the main window with its MDI client is there; the project connects at the
    // first idle, which the workspace panel shows.
    explicit BoardProgram(const ShippedProgram& shipped, const Settings& settings = {});
    ~BoardProgram();
    BoardProgram(const BoardProgram&) = delete;
    BoardProgram& operator=(const BoardProgram&) = delete;

    HWND mainWindow() const { return frame; }
    // The workspace task panel of the main window (PanelItems.h); null while there is none.
    HWND panel() const;
    SimulatedBoard& board() { return *simulator; }
    uint16_t controlPort() const { return simulator->controlPort(); }
    const ProgramFolders& folders() const { return *scratch; }
    Program& program() { return *running; }
    const Program& program() const { return *running; }
    // The test frame's log lines so far.
    Lines log() const { return linesOf(scratch->log()); }
    // The workspace panel's groups and items, top to bottom, as the test frame logs them.
    std::vector<LoggedPanelEntry> loggedPanel() const;
    // The GUI probe of the program (loaded as guiProbe()).
    guiprobe::Probe probe() const { return guiprobe::Probe(scratch->probeLog()); }
    // The workspace panel's item of the group (a group's caption, or "" for any) with the
    // caption, as the probe reads the panel, once it shows it and two looks half a second apart
    // find the panel the same: its groups are made again after a change of project, and a click
    // meanwhile may find the item moved. False when it does not within the seconds.
    bool settledPanelItem(const std::string& group, const std::string& caption, guiprobe::PanelItem& found,
                          int seconds = 60) const;
    // That item clicked with the mouse at its centre; false (and no click) when it is not shown.
    bool clickSettledPanelItem(const std::string& group, const std::string& caption, int seconds = 60) const;
    // The Connection group's caption, as the probe reads the panel ("" when it is not shown).
    std::string connectionCaption() const;
    // WM_CLOSE to the main window; true when the program ended with code 0 and CKavrel.exe left.
    // A message box the program shows meanwhile (a document asking to be saved) is answered with
    // its button of the caption closeAnswering gave; without one the box stays and the close
    // fails.
    bool close();
    void closeAnswering(std::string button) { closeAnswer = std::move(button); }

private:
    std::unique_ptr<SimulatedBoard> simulator;
    std::unique_ptr<ProgramFolders> scratch;
    std::unique_ptr<Program> running;
    HWND frame = nullptr;
    bool closed = false;
    std::string closeAnswer;
};

} // namespace appkavreltest
