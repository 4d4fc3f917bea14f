/*
 * Builds a throwaway installation on disk, starts the program in it and gives a test the means to
 * watch, drive and end it. ProgramFolders lays out the files, prepareBoardData fills the data
 * folder, and Program then starts the process, since the program reads these files as it starts.
 * BoardProgram runs these steps in that order and keeps the window handle that its panel and close
 * methods use. Tests learn of progress by polling windows, the log file or the probe until a time
 * limit. Failures are recorded with non-fatal checks, so a constructor runs on after one and later
 * steps may report more.
 */
#include "ProgramHarness.h"

#include "PanelItems.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace appkavreltest {
namespace {

// What the shipped modules keep beside them in the bin folder: the dump view's colours, the
// editors' profiles (the New sheet's script and text entries come from them).
constexpr const char* kShippedModuleData[] = {"dump.ini", "ScriptPad", "TextEditor"};

// What AppKavrel.exe remembers in the user's registry: its window, docked bars and toolbars.
// The programs run one after another in a Wine prefix share it; each one of a fresh scratch
// folder starts as a new user's, not with the layout an earlier test's program left.
constexpr const char* kRememberedStateKey = "Software\\Halvex\\Halvex Kavrel 7.4";

// A key that does not exist counts as success, which is the normal case for a user account where
// the program has not run yet. The key belongs to the user, not to the scratch folder, so this
// also resets a copy of the program started by hand under the same account.
void forgetRememberedState()
{
    const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, kRememberedStateKey);
    EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << "the remembered state stays: " << status;
}

// The comparison ignores case because environment names do on Windows: a "Path=C:\\Windows" entry
// must match "PATH=" too, or the program would get two paths.
bool startsWith(const std::string& text, const char* prefix)
{
    return _strnicmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// The test's environment without what the program gets of its own, then the program's entries.
std::string programEnvironment(const ProgramFolders& folders)
{
    // The block is a run of "NAME=value" entries, each ended by a null character, with one more
    // null to end the whole. The string therefore holds embedded nulls and must be passed on by
    // data(), not copied as a C string.
    std::string environment;
    for (char** entry = _environ; *entry; ++entry) {
        const std::string text(*entry);
        // The "KAVREL_" prefix also drops the data folder that prepareBoardData sets in this
        // process, and "KV_APPKAVREL" drops an inherited test log. Each is written anew below, so
        // no name is given twice.
        if (!startsWith(text, "PATH=") && !startsWith(text, "KAVREL_") && !startsWith(text, "KV_APPKAVREL") &&
            !startsWith(text, "KV_GUI_PROBE_LOG="))
            environment += text + '\0';
    }
    const char* path = getenv("PATH");
    // The bin folder goes first, so the libraries of this build are found before others of the
    // same name further along the path.
    environment += "PATH=" + binFolder() + ";" + (path ? path : "") + '\0';
    environment += "KAVREL_APPDATA_FOLDER=" + folders.data() + '\0';
    environment += "KAVREL_APPTEMP_FOLDER=" + folders.temp() + '\0';
    environment += "KV_APPKAVREL_TEST_LOG=" + folders.log() + '\0';
    environment += "KV_GUI_PROBE_LOG=" + folders.probeLog() + '\0';
    environment += '\0';
    return environment;
}

// COM on the thread of its own that makes the settings file: the multithreaded apartment, where
// the free-threaded chip database and helper objects are called directly. From a single-threaded
// apartment of the test's they are reached through this process's multithreaded apartment, whose
// endpoint Wine names the same for the whole process: once that apartment has gone and come
// back, a call on the association kept from before fails (RPC_S_CALL_FAILED_DNE).
class ComThread {
public:
    // CoInitializeEx also succeeds with S_FALSE when the thread was initialised before, and that
    // call needs its CoUninitialize too. After a failure there must be none, which is what the
    // flag records.
    ComThread() : initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComThread()
    {
        if (initialized)
            CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;

private:
    bool initialized;
};

} // namespace

// The key is taken as a virtual key code, so letters must be given in upper case: 'S' is 0x53, the
// S key, while 's' is 0x73, which is VK_F4.
void pressWithControl(HWND topLevel, char key)
{
    SetForegroundWindow(topLevel);
    // SendInput has no target window; the keys go to whichever window is in the foreground, and
    // the switch to another process's window may take a moment.
    waitFor([&] { return GetForegroundWindow() == topLevel; }, 5);
    INPUT keys[4] = {};
    for (INPUT& input : keys)
        input.type = INPUT_KEYBOARD;
    // The order makes the chord: Ctrl down, key down, key up, Ctrl up. Without the last event Ctrl
    // would stay pressed for all input that follows.
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = static_cast<WORD>(key);
    keys[2].ki.wVk = static_cast<WORD>(key);
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_CONTROL;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
}

std::string binFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

// A file that is missing gives no lines rather than an error, so a caller can poll a log that the
// program has not created yet.
Lines linesOf(const std::string& path)
{
    Lines lines;
    std::ifstream stream(path);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Binary mode keeps line ends and other bytes as they are in the file; linesOf reads in text mode
// instead.
std::string contentOf(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The command id that the main frame logged for a menu entry ("menu <popup>|<caption>|<id>").
unsigned menuCommand(const Lines& lines, const std::string& entry)
{
    // The closing bar makes the caption match as a whole: "File|Open" finds "menu File|Open|120"
    // and returns 120, but passes over "menu File|Open As|121".
    const std::string prefix = "menu " + entry + "|";
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
    return 0;
}

// The whole text is compared, case included; part of a caption finds nothing.
HWND findChildWithText(HWND parent, const char* text)
{
    return guiprobe::descendantWhere(parent, [&](HWND child) { return guiprobe::titleOf(child) == text; });
}

// The window's own text and its children's, read without sending the window a message.
std::string textsOf(HWND window)
{
    std::string texts;
    const auto append = [](HWND of, std::string& to) {
        // At most 511 characters of each window are taken; a longer text is cut there.
        wchar_t buffer[512] = {};
        InternalGetWindowText(of, buffer, static_cast<int>(std::size(buffer)));
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
        if (*narrow)
            to += (to.empty() ? "" : " | ") + std::string(narrow);
    };
    append(window, texts);
    // EnumChildWindows takes a plain function pointer, so its callback cannot capture. This struct
    // carries the lambda and the result through the LPARAM, and may live on the stack because the
    // enumeration ends before the call returns.
    struct Walk {
        decltype(append)& add;
        std::string& texts;
    } walk{append, texts};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            w->add(child, w->texts);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return texts;
}

// BoardProgram recognises the test frame by this file name, not by the module name, when it
// chooses what to wait for.
Module testFrame()
{
    return {"appkavrel_test_frame.zcm", "ShellFrame"};
}

Module guiProbe()
{
    return {guiprobe::kProbeFile, guiprobe::kProbeName};
}

ProgramFolders::ProgramFolders(const std::vector<Module>& modules)
{
    forgetRememberedState();
    // The order matters: CreateDirectoryA makes one level at a time, so the program folder must
    // come before its modules folder.
    for (const std::string& made : {program(), program() + "\\modules", data(), temp(), documents()})
        CreateDirectoryA(made.c_str(), nullptr);
    EXPECT_TRUE(CopyFileA((binFolder() + "\\AppKavrel.exe").c_str(), (program() + "\\AppKavrel.exe").c_str(), FALSE));
    std::ofstream ini(program() + "\\AppKavrel.ini");
    ini << "[Components]\nPathNumber=1\n[path0]\npath=modules\nNumberOfComponents=" << modules.size() << "\n";
    // The file is copied under the module's name, which the profile line must match. Two modules
    // give "NumberOfComponents=2", then Component0 and Component1 in the order of the vector.
    for (size_t index = 0; index < modules.size(); ++index) {
        const Module& module = modules[index];
        EXPECT_TRUE(CopyFileA((binFolder() + "\\" + module.file).c_str(),
                              (program() + "\\modules\\" + module.name + ".zcm").c_str(), FALSE))
            << module.file;
        ini << "Component" << index << "=" << module.name << ".zcm\n";
    }
}

std::vector<std::string> shippedModules()
{
    std::vector<std::string> modules;
    // The tests pick out numbered entries such as "Component0=a.zcm", which yields "a.zcm". A line
    // beginning "Components" is refused, and "[Components]" and "NumberOfComponents=" do not begin
    // with the word at all.
    for (const std::string& line : linesOf(binFolder() + "\\AppKavrel.ini"))
        if (line.rfind("Component", 0) == 0 && line.find('=') != std::string::npos && line.find("Components") != 0)
            modules.push_back(line.substr(line.find('=') + 1));
    return modules;
}

ProgramFolders::ProgramFolders(const ShippedProgram& shipped)
{
    forgetRememberedState();
    for (const std::string& made : {program(), data(), temp(), documents()})
        CreateDirectoryA(made.c_str(), nullptr);
    EXPECT_TRUE(CopyFileA((binFolder() + "\\AppKavrel.exe").c_str(), (program() + "\\AppKavrel.exe").c_str(), FALSE));
    const std::vector<std::string> modules = shippedModules();
    EXPECT_FALSE(modules.empty()) << "the shipped AppKavrel.ini names no module";
    for (const std::string& module : modules)
        EXPECT_TRUE(CopyFileA((binFolder() + "\\" + module).c_str(), (program() + "\\" + module).c_str(), FALSE))
            << module;
    // The recursive copy handles plain files and whole folders alike. The error_code overload
    // turns a failure into a test failure instead of an exception out of the constructor.
    for (const char* data : kShippedModuleData) {
        std::error_code error;
        std::filesystem::copy(binFolder() + "\\" + data, program() + "\\" + data,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              error);
        EXPECT_FALSE(error) << data << ": " << error.message();
    }
    std::ofstream ini(program() + "\\AppKavrel.ini");
    size_t component = 0;
    for (const std::string& line : linesOf(binFolder() + "\\AppKavrel.ini")) {
        // The count is written anew to include the added modules, whose lines follow further down.
        if (line.rfind("NumberOfComponents=", 0) == 0) {
            ini << "NumberOfComponents=" << modules.size() + shipped.added.size() << "\n";
            continue;
        }
        ini << line << "\n";
        // The counter reaches the number of shipped modules at their last line, and the added ones
        // go in right there, still inside the same section. With three shipped modules, Component0
        // to Component2, it stands at 3, so the first added module becomes Component3 and the next
        // Component4.
        if (line.rfind("Component", 0) == 0 && line.find("Components") != 0 && ++component == modules.size())
            for (const Module& module : shipped.added) {
                EXPECT_TRUE(CopyFileA((binFolder() + "\\" + module.file).c_str(),
                                      (program() + "\\" + module.name + ".zcm").c_str(), FALSE))
                    << module.file;
                ini << "Component" << component++ << "=" << module.name << ".zcm\n";
            }
    }
    ini << shipped.profileLines;
}

Program::Program(const ProgramFolders& folders) : Program(folders, folders.program()) {}

// Quotes keep a folder with spaces in one piece on the command line. The program folder is also
// the working directory. If the start fails, the process handle stays null, which the other
// methods check before they use it.
Program::Program(const ProgramFolders& folders, const std::string& programFolder)
{
    std::string environment = programEnvironment(folders);
    std::string command = "\"" + programFolder + "\\AppKavrel.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                               programFolder.c_str(), &startup, &info))
        << command;
}

// A wait of zero only asks whether the process still runs. Exit code 99 marks a program ended here
// rather than by itself.
Program::~Program()
{
    if (!info.hProcess)
        return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

bool Program::running() const
{
    return info.hProcess && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
}

// STILL_ACTIVE also comes back when the program was never started, so comparing with 0 is enough
// to tell a proper end.
DWORD Program::exitCode()
{
    if (!info.hProcess)
        return STILL_ACTIVE;
    WaitForSingleObject(info.hProcess, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
}

HWND Program::window(const char* className, const char* title) const
{
    return guiprobe::processWindow(info.dwProcessId, className, title);
}

HWND Program::mainFrame(int seconds) const
{
    HWND frame = nullptr;
    return waitFor(
               [&] {
                   // The window is looked up again at each poll, because the first one the program
                   // shows need not be its main frame. FindWindowExA looks at direct children,
                   // where a frame keeps its MDI client.
                   frame = window(nullptr, nullptr);
                   return frame && FindWindowExA(frame, nullptr, "MDIClient", nullptr) != nullptr;
               },
               seconds)
               ? frame
               : nullptr;
}

std::string Program::shownWindows() const
{
    std::string shown;
    for (HWND window : guiprobe::processWindows(info.dwProcessId))
        shown += "\n  " + guiprobe::classOf(window) + ": " + textsOf(window);
    return shown.empty() ? " none" : shown;
}

void prepareBoardData(const ProgramFolders& folders, const SimulatedBoard& board, const Settings& settings,
                      const std::function<void(const std::string& appData)>& chipDatabase)
{
    // CKavrel.exe takes the data folder of the process that starts it: this one's, for the
    // settings file, and the program's after it, the same folder.
    waitForServerToLeave();
    _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
    // The chip database must be complete, with the caller's edits, before the settings file is
    // made from it below.
    writeChipDatabase(folders.data(), board.dataPort());
    if (chipDatabase)
        chipDatabase(folders.data());
    CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
    std::string failure;
    // An exception leaving a thread function would end the whole test process, so its text is
    // carried out in a string. The join makes that string safe to read and lets the failure be
    // reported on the test's own thread.
    std::thread([&] {
        // Declared outside the try block so that COM outlives whatever writeSettingsFile creates,
        // also when it throws.
        const ComThread com;
        try {
            writeSettingsFile(folders.defaultSettingsFile());
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }).join();
    if (!failure.empty())
        ADD_FAILURE() << "the default settings file: " << failure;
    // With no settings, no Settings.xml is written. A pair ("Language", "en") becomes <property
    // name="Language" value="en"/> inside the settings element.
    if (!settings.empty()) {
        std::string xml = "<settings FormatVersion=\"1\">";
        for (const auto& [name, value] : settings)
            xml += "<property name=\"" + name + "\" value=\"" + value + "\"/>";
        std::ofstream(folders.settingsFile(), std::ios::binary) << xml << "</settings>";
    }
}

BoardProgram::BoardProgram(const std::vector<Module>& modules, const Settings& settings,
                           const std::function<void(const std::string& appData)>& chipDatabase)
    : simulator(std::make_unique<SimulatedBoard>()), scratch(std::make_unique<ProgramFolders>(modules))
{
    // This must come before the program starts: the database needs the simulator's port, and the
    // program looks for the finished files at its start.
    prepareBoardData(*scratch, *simulator, settings, chipDatabase);
    running = std::make_unique<Program>(*scratch);
    const Module shell = testFrame();
    if (std::none_of(modules.begin(), modules.end(), [&](const Module& module) { return module.file == shell.file; })) {
        if (!(frame = running->mainFrame()))
            ADD_FAILURE() << "no main window with its MDI client";
        return;
    }
    if (!waitFor([&] { return (frame = running->window(nullptr, kFrameTitle)) != nullptr; }))
        ADD_FAILURE() << "no main window";
    if (!waitFor(
            [&] {
                const Lines lines = log();
                // Event 4 counts only after the first event 1; the second search starts from where
                // the first one ended. The log is read afresh at each poll.
                const auto loaded = std::find(lines.begin(), lines.end(), "event 1");
                return loaded != lines.end() && std::find(loaded, lines.end(), "event 4") != lines.end();
            },
            120)) {
        const HWND box = running->window("#32770", nullptr);
        ADD_FAILURE() << "the first idle did not connect the default project"
                      << (box ? " (a dialog is up: " + textsOf(box) + ")" : std::string());
    }
}

BoardProgram::BoardProgram(const ShippedProgram& shipped, const Settings& settings)
    : simulator(std::make_unique<SimulatedBoard>()), scratch(std::make_unique<ProgramFolders>(shipped))
{
    prepareBoardData(*scratch, *simulator, settings, shipped.chipDatabase);
    running = std::make_unique<Program>(*scratch);
    if (!(frame = running->mainFrame(120)))
        ADD_FAILURE() << "no main window with its MDI client";
}

// Sends the frame a request and then reads its answer from the log, where answers to earlier calls
// may stand as well.
std::vector<LoggedPanelEntry> BoardProgram::loggedPanel() const
{
    static const char request[] = "panel";
    // The size leaves out the closing null: five bytes are sent.
    COPYDATASTRUCT data{0, sizeof request - 1, const_cast<char*>(request)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 20000, &answer);
    const Lines lines = log();
    // Searching backwards finds the latest answer, and base() of the reverse iterator points at
    // the line just after "panel begin".
    const auto begin = std::find(lines.rbegin(), lines.rend(), "panel begin").base();
    std::vector<LoggedPanelEntry> entries;
    // "group <id>|<caption>|<tooltip>" and "item <id>|<caption>|<tooltip>|<x>,<y>"
    for (auto line = begin; line != lines.end() && *line != "panel end"; ++line) {
        // The text after the first space is split at the bars: "item 12|Run|Start it|40,118" gives
        // four parts. An empty last field yields no part, hence the size checks below.
        std::vector<std::string> parts;
        std::stringstream fields(line->substr(line->find(' ') + 1));
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(part);
        if (parts.empty())
            continue;
        LoggedPanelEntry entry;
        entry.group = line->rfind("group ", 0) == 0;
        entry.id = static_cast<unsigned>(std::stoul(parts[0]));
        entry.caption = parts.size() > 1 ? parts[1] : "";
        entry.tooltip = parts.size() > 2 ? parts[2] : "";
        // stol stops at the comma, so "40,118" gives 40 for x, and the text after the comma gives
        // 118 for y.
        if (parts.size() > 3)
            entry.centre = {std::stol(parts[3]), std::stol(parts[3].substr(parts[3].find(',') + 1))};
        entries.push_back(entry);
    }
    return entries;
}

// Each look is compared with the one before, positions included, and the item is searched for only
// when both agree. A settled panel without the item is not final: polling goes on until the time
// is up. The result is written on success alone.
bool BoardProgram::settledPanelItem(const std::string& group, const std::string& caption, guiprobe::PanelItem& found,
                                    int seconds) const
{
    const auto same = [](const std::vector<guiprobe::PanelItem>& a, const std::vector<guiprobe::PanelItem>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& left, const auto& right) {
                   return left.group == right.group && left.caption == right.caption && left.centre.x == right.centre.x &&
                          left.centre.y == right.centre.y;
               });
    };
    std::vector<guiprobe::PanelItem> last;
    return waitFor([&] {
        // Together with the 50 ms between polls this puts about half a second between two looks.
        // There is no pause until a look has found something to compare with.
        if (!last.empty())
            Sleep(450);
        std::vector<guiprobe::PanelItem> now = probe().panel(frame);
        const bool settled = same(now, last);
        last = std::move(now);
        if (!settled)
            return false;
        for (const guiprobe::PanelItem& item : last)
            if ((group.empty() || item.group == group) && item.caption == caption) {
                found = item;
                return true;
            }
        return false;
    }, seconds);
}

HWND BoardProgram::panel() const
{
    return workspacePanel(frame);
}

bool BoardProgram::clickSettledPanelItem(const std::string& group, const std::string& caption, int seconds) const
{
    guiprobe::PanelItem item;
    if (!settledPanelItem(group, caption, item, seconds))
        return false;
    guiprobe::click(panel(), item.centre);
    return true;
}

// Asks the probe for the panel of this frame, named by its handle in decimal, and returns what
// follows "group 1|" in the first line that begins so.
std::string BoardProgram::connectionCaption() const
{
    const std::string group = "group 1|";
    for (const std::string& line : probe().ask("panel " + std::to_string(reinterpret_cast<uintptr_t>(frame))))
        if (line.rfind(group, 0) == 0)
            return line.substr(group.size());
    return "";
}

bool BoardProgram::close()
{
    // Set before anything can fail, so the destructor does not try to close a second time.
    closed = true;
    if (!running->running())
        return false;
    // Posted, not sent: a message box shown while the program handles WM_CLOSE would otherwise
    // block the test, which is the one to answer it.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    if (!closeAnswer.empty())
        waitFor([&] {
            // The look is repeated at each poll, so several boxes that come one after another are
            // all answered, as long as each has a button of that caption.
            if (HWND box = running->window("#32770", nullptr))
                if (HWND button = findChildWithText(box, closeAnswer.c_str()))
                    PostMessageA(button, BM_CLICK, 0, 0);
            return !running->running();
        }, 60);
    const bool ended = running->exitCode() == 0;
    // The server is waited for first, even when the program ended badly, so that it has time to
    // leave before the next program starts.
    return serverLeft(60) && ended;
}

// The program goes before the wait for the server, and a program that outlived close() is
// terminated by the reset. The scratch folders and the simulator are destroyed after this body,
// when the program no longer uses them. After a crash the server gets 5 seconds instead of 60.
BoardProgram::~BoardProgram()
{
    // A program that ended before the test closed it (a crash) leaves its server behind.
    const bool ended = !closed && running && !running->running();
    if (!closed && running && running->running())
        EXPECT_TRUE(close()) << "AppKavrel.exe ends and CKavrel.exe leaves; windows left:" << running->shownWindows();
    running.reset();
    // A server the program left behind would keep the test's output pipe open: it is ended.
    if (!serverLeft(ended ? 5 : 60)) {
        ADD_FAILURE() << "CKavrel.exe still runs";
        killServer();
    }
}

} // namespace appkavreltest
