// The GUI part of tools/run: AppKavrel.exe as the build makes it, with its shipped "AppKavrel.ini"
// and modules (and the GUI probe, which only reports what the windows show), on the sample project, connected to
// the simulated board; then the chip's task-panel items clicked as a user clicks them: the
// register listing read, the memory viewer, the console and the dump; a register document opened
// from the File menu, and the program ended from it. One line per step with what it saw, a
// screenshot of each under build/artifacts/run/; exit code 1 when a step fails.
//   kvrungui <run folder> <output file>
// AppKavrel.exe writes to this program's error output, which goes to the output file: Wine's
// crash line there fails the step that meets it.
// The board is set up the same when a user works the program on a display of their own:
//   kvrungui --board [<program>]   sets the board up and arms the chip's print each time a console
//                                  opens, until the program (default AppKavrel.exe) has ended
// The environment names the data folder (KAVREL_APPDATA_FOLDER, with the sample project as its
// default connection settings) and the simulator's control port (KAVREL_BOARDSIM_CONTROL_PORT).
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "boardsim/ControlLine.h"
#include "guiprobe/Probe.h"
#include "guiprobe/Windows.h"

using namespace guiprobe;

namespace {

// The sample board as the GUI finds it: the registers the listing reads and "Kavrel!" at the start
// of the chip's RAM; the chip's print (0x0D <text> 0x00) is armed as the console opens, so that it
// goes out ahead of the answer to the console's first command.
constexpr const char* kBoardSetUp[] = {"chip set 37 1234 a5 5a", "chip set 37 20 00 5a",
                                       "ram-set 37 0 4b 61 76 72 65 6c 21 00"};
constexpr const char* kPrintSet = "chip print 37 0d 68 65 6c 6c 6f 20 62 6f 61 72 64 00";

// What the GUI shows of that board.
struct RegisterCase {
    const char* name;
    const char* shown;  // the value the listing shows after Read All
};
constexpr RegisterCase kRegisters[] = {
    {"CTRL", "0xA55A"},
    {"STATUS", "0x5A"},
};
constexpr const char* kMemoryShown = "00000000  4b 61 76 72 65 6c 21 00";
// The chip's print and the register read typed into the console.
constexpr const char* kPrintShown = "hello board";
constexpr const char* kTypedCommand = "CTRL";
constexpr const char* kTypedShown = "0x1234 = 0xA55A";
// The register document the run writes in its folder and opens through File > Open.
constexpr const char* kDocumentFile = "sample-registers.csv";
constexpr const char* kDocumentText = "RegisterName,BitfieldName,RegisterAddress,Bitfield,BitSize,Value\r\n"
                                      "CTRL,,0x1234,,16,\r\n";
constexpr const char* kDocumentRegister = "CTRL";
// Wine's report of an unhandled exception in a program's output (tools/lib/wine-log.sh).
constexpr const char* kCrashLine = "wine: Unhandled";

constexpr int kHexEditorId = 2013;
constexpr unsigned kCopyTextCommand = 1025;
constexpr unsigned kSelectAllCommand = 57642;
constexpr int kCommandInputId = 2010;
constexpr int kOutputId = 2011;
constexpr int kListingFormId = 18001;
constexpr int kDumpEditId = 202;
// A register document's worksheet: its wrapper, view and grid.
constexpr int kDocumentWrapperId = 999;
constexpr int kDocumentViewId = 6008;
constexpr int kDocumentGridId = 1;
// The file name box of the system's file dialogs (a combo box, or an edit in the old style).
constexpr int kFileNameBox = 1148;
constexpr int kFileNameEdit = 1152;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\'));
}

std::string exeFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    return folderOf(exe);
}

// The simulator's control channel.
class Board {
public:
    explicit Board(uint16_t port) : socket(boardsim::connectToLoopback(port)) {}
    std::string command(const std::string& line) { return boardsim::exchangeControlLine(socket, replies, line); }

private:
    boardsim::Socket socket;
    boardsim::LineBuffer replies;
};

class StepFailed : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool condition, const std::string& what)
{
    if (!condition)
        throw StepFailed(what);
}

uint16_t boardControlPort()
{
    return static_cast<uint16_t>(std::stoul(environment("KAVREL_BOARDSIM_CONTROL_PORT")));
}

void setUpBoard(Board& board)
{
    for (const char* command : kBoardSetUp)
        require(board.command(command) == "ok", std::string("the simulator refused ") + command);
}

void armPrint(Board& board)
{
    require(board.command(kPrintSet) == "ok", std::string("the simulator refused ") + kPrintSet);
}

// The console worksheets of the main frames on the desktop, shown or not.
std::vector<HWND> consoleWorksheets()
{
    std::vector<HWND> consoles;
    for (HWND top = nullptr; (top = FindWindowExA(nullptr, top, nullptr, nullptr)) != nullptr;) {
        if (!FindWindowExA(top, nullptr, "MDIClient", nullptr))
            continue;
        for (HWND child : mdiChildren(top))
            if (endsWith(titleOf(child), "Console"))
                consoles.push_back(child);
    }
    return consoles;
}

// A process of the program file (e.g. "AppKavrel.exe") runs in this Wine session.
bool programRuns(const std::string& file)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    require(snapshot != INVALID_HANDLE_VALUE, "the processes could not be listed");
    const std::wstring name(file.begin(), file.end());
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = _wcsicmp(entry.szExeFile, name.c_str()) == 0;
    CloseHandle(snapshot);
    return found;
}

// Beside the program on a user's display, which this program does not drive. Ends once the
// program, seen running, has ended: a moment without a main frame (a modal dialog, a window made
// again) is no end. Each console worksheet not there at the last look (the first, one opened
// after the last closed) arms the chip's print for its first answer.
int setUpBoardForUser(const std::string& program)
{
    Board board(boardControlPort());
    setUpBoard(board);
    std::printf("board set up\n");
    std::fflush(stdout);
    std::vector<HWND> known;
    for (bool seen = false;; Sleep(100)) {
        const bool runs = programRuns(program);
        if (seen && !runs) {
            std::printf("%s ended\n", program.c_str());
            return 0;
        }
        seen = seen || runs;
        std::vector<HWND> consoles = consoleWorksheets();
        for (HWND console : consoles)
            if (std::find(known.begin(), known.end(), console) == known.end()) {
                armPrint(board);
                std::printf("a console opened: the chip's print armed\n");
                std::fflush(stdout);
            }
        known = std::move(consoles);
    }
}

// Keys pressed and let go as the keyboard gives them, to the focus of the foreground window: the
// modifier (0: none) held around the key.
void press(WORD modifier, WORD key)
{
    std::vector<INPUT> inputs;
    const auto add = [&](WORD code, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (modifier)
        add(modifier, false);
    add(key, false);
    add(key, true);
    if (modifier)
        add(modifier, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The first line of the file that holds Wine's crash line; empty when none does.
std::string crashLineIn(const std::string& file)
{
    std::ifstream output(file, std::ios::binary);
    for (std::string line; std::getline(output, line);)
        if (line.find(kCrashLine) != std::string::npos) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
    return "";
}

// The files the modules keep beside them in the build's folder.
constexpr const char* kModuleData[] = {"dump.ini", "ScriptPad", "TextEditor"};

void copyFromBin(const std::filesystem::path& bin, const std::filesystem::path& runFolder, const std::string& name)
{
    std::error_code error;
    std::filesystem::copy(bin / name, runFolder / name,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    require(!error, name + " could not be copied from " + bin.string() + ": " + error.message());
}

// The program folder: AppKavrel.exe, its shipped start-up profile and the modules it names, as the
// build has them; the profile's one addition is the probe, in a folder of its own.
void prepareProgramFolder(const std::string& bin, const std::string& runFolder)
{
    std::ifstream shipped(bin + "\\AppKavrel.ini");
    require(shipped.good(), "no AppKavrel.ini in " + bin);
    std::ostringstream profile;
    for (std::string line; std::getline(shipped, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Component", 0) == 0 && line.find('=') != std::string::npos && line.rfind("Components", 0) != 0)
            copyFromBin(bin, runFolder, line.substr(line.find('=') + 1));
        if (line == "PathNumber=1")
            line = "PathNumber=2";
        profile << line << "\n";
    }
    profile << "\n[path1]\npath=probe\nNumberOfComponents=1\nComponent0=GuiProbe.zcm\n";
    for (const char* data : kModuleData)
        copyFromBin(bin, runFolder, data);
    copyFromBin(bin, runFolder, "AppKavrel.exe");
    CreateDirectoryA((runFolder + "\\probe").c_str(), nullptr);
    require(CopyFileA((bin + "\\GuiProbe.zcm").c_str(), (runFolder + "\\probe\\GuiProbe.zcm").c_str(), FALSE),
            "GuiProbe.zcm could not be copied");
    std::ofstream(runFolder + "\\AppKavrel.ini") << profile.str();
}

class Gui {
public:
    Gui(const std::string& bin, const std::string& runFolder) : probe(runFolder + "\\probe.log")
    {
        DeleteFileA(probe.logFile().c_str());
        std::string env;
        for (char** entry = _environ; *entry; ++entry)
            if (_strnicmp(*entry, "PATH=", 5) != 0 && _strnicmp(*entry, "KV_GUI_PROBE_LOG=", 17) != 0)
                env += std::string(*entry) + '\0';
        env += "PATH=" + bin + ";" + environment("PATH") + '\0';
        env += "KV_GUI_PROBE_LOG=" + probe.logFile() + '\0';
        env += '\0';
        std::string command = "\"" + runFolder + "\\AppKavrel.exe\"";
        // The program's output and Wine's reports on it go to this program's error output (Wine
        // hands a child the standard handles it is given).
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        require(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, env.data(), runFolder.c_str(),
                               &startup, &process),
                "AppKavrel.exe did not start");
    }
    ~Gui()
    {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT && frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            WaitForSingleObject(process.hProcess, 20000);
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }

    bool running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD id() const { return process.dwProcessId; }
    DWORD exitCode() const
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }

    // A menu bar popup's item picked on the keyboard as a user types it: Alt and the popup's
    // mnemonic, then the item's ('F', 'X': File > Exit).
    void pickMenuItem(char popup, char item, const std::string& what)
    {
        SetForegroundWindow(frame);
        require(waitFor([&] { return GetForegroundWindow() == frame; }, 10),
                "the main window did not come to the foreground for " + what);
        press(VK_MENU, popup);
        HWND menu = nullptr;
        require(waitFor([&] { return (menu = processWindow(id(), "#32768", nullptr)) != nullptr; }, 10),
                std::string("Alt+") + popup + " opened no menu for " + what);
        press(0, item);
        require(waitFor([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10),
                std::string("the menu stayed open after ") + item + " for " + what);
    }

    HWND mainFrame()
    {
        waitFor([&] {
            frame = processWindow(process.dwProcessId, nullptr, nullptr);
            return !running() || (frame && FindWindowExA(frame, nullptr, "MDIClient", nullptr));
        });
        require(running(), "AppKavrel.exe ended at start");
        require(frame != nullptr, "AppKavrel.exe shows no main window");
        return frame;
    }

    HWND panelWindow() const { return descendant(frame, 1234); }

    // The task panel's items once two looks half a second apart find the same.
    std::vector<PanelItem> settledPanel()
    {
        std::vector<PanelItem> last = probe.panel(frame);
        for (int look = 0; look < 20; ++look) {
            Sleep(500);
            std::vector<PanelItem> now = probe.panel(frame);
            if (same(now, last))
                return now;
            last = std::move(now);
        }
        return last;
    }

    static bool same(const std::vector<PanelItem>& a, const std::vector<PanelItem>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].group != b[i].group || a[i].caption != b[i].caption || a[i].centre.x != b[i].centre.x ||
                a[i].centre.y != b[i].centre.y)
                return false;
        return true;
    }

    // The task panel's item of the group (empty: any group) with the caption or caption start,
    // where the settled panel shows it.
    PanelItem item(const std::string& group, const std::string& caption, int seconds = 30)
    {
        PanelItem found;
        std::vector<PanelItem> items;
        waitFor([&] {
            items = settledPanel();
            for (const PanelItem& item : items)
                if ((group.empty() || item.group == group) && item.caption.rfind(caption, 0) == 0)
                    found = item;
            return !found.caption.empty();
        }, seconds);
        require(!found.caption.empty(), "the task panel shows no '" + caption + "' item; it shows: " + described(items));
        return found;
    }

    static std::string described(const std::vector<PanelItem>& items)
    {
        std::string text;
        std::string group;
        for (const PanelItem& item : items) {
            const bool groupStarts = text.empty() || item.group != group;
            if (groupStarts)
                text += (text.empty() ? "'" : "; '") + (group = item.group) + "':";
            text += (groupStarts ? " " : ", ") + item.caption;
        }
        return text.empty() ? "nothing" : text;
    }

    void clickItem(const PanelItem& item) { click(panelWindow(), item.centre); }

    // The MDI child whose title ends with the text, once there.
    HWND worksheet(const std::string& titleEnd, int seconds = 30)
    {
        HWND found = nullptr;
        waitFor([&] {
            for (HWND child : mdiChildren(frame))
                if (endsWith(titleOf(child), titleEnd))
                    found = child;
            return found != nullptr;
        }, seconds);
        std::string titles;
        for (HWND child : mdiChildren(frame))
            titles += " '" + titleOf(child) + "'";
        require(found != nullptr, "no worksheet '..." + titleEnd + "' opened; worksheets:" + titles);
        maximize(found);
        return found;
    }

    void activate(HWND worksheet) { sendToClient(WM_MDIACTIVATE, worksheet); }
    void maximize(HWND worksheet) { sendToClient(WM_MDIMAXIMIZE, worksheet); }

    void sendToClient(UINT message, HWND worksheet)
    {
        HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
        SendMessageTimeoutA(client, message, reinterpret_cast<WPARAM>(worksheet), 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    }

    unsigned command(const char* name)
    {
        const unsigned id = probe.commandId(name);
        require(id != 0, std::string("the program binds no command ") + name);
        return id;
    }

    HWND dialog(const char* title, int seconds = 30)
    {
        HWND box = nullptr;
        waitFor([&] { return (box = processWindow(process.dwProcessId, "#32770", title)) != nullptr; }, seconds);
        return box;
    }

    std::string screenshot(const std::string& name) { return kvtest::takeScreenshot(frame, "run/" + name); }

    Probe probe;
    HWND frame = nullptr;

private:
    PROCESS_INFORMATION process{};
};

std::string rowValue(const std::vector<GridRow>& rows, const std::string& name)
{
    for (const GridRow& row : rows)
        if (row.name == name)
            return row.value;
    return "";
}

// The register grid of the listing worksheet: its form's child that is not one of the form's own boxes.
HWND listingGrid(HWND listing)
{
    HWND form = descendant(listing, kListingFormId);
    require(form != nullptr, "the listing has no form");
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            return child;
    }
    throw StepFailed("the listing has no register grid");
}

void doubleClick(HWND window, const RECT& cell)
{
    const LPARAM where = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
    PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// The grid's rows once every block is open: each closed block double clicked, as a user opens it.
std::vector<GridRow> openedRows(Gui& gui, HWND grid)
{
    std::vector<GridRow> rows;
    for (int pass = 0; pass < 20; ++pass) {
        rows = gui.probe.grid(grid);
        const GridRow* closed = nullptr;
        for (size_t i = 0; i < rows.size() && !closed; ++i)
            if (rows[i].name.rfind("Category: ", 0) == 0 && (i + 1 == rows.size() || rows[i + 1].depth <= rows[i].depth))
                closed = &rows[i];
        if (!closed)
            return rows;
        const std::string name = closed->name;
        doubleClick(grid, closed->cell);
        waitFor([&] {
            const std::vector<GridRow> now = gui.probe.grid(grid);
            for (size_t i = 0; i + 1 < now.size(); ++i)
                if (now[i].name == name && now[i + 1].depth > now[i].depth)
                    return true;
            return false;
        }, 10);
    }
    return rows;
}

std::string lineWith(const std::string& text, const std::string& part)
{
    for (const std::string& line : linesOf(text))
        if (line.find(part) != std::string::npos)
            return line;
    return "";
}

// The edit of a file dialog's file name box; null while there is none.
HWND fileNameEdit(HWND dialog)
{
    for (const int id : {kFileNameBox, kFileNameEdit})
        if (HWND box = descendant(dialog, id))
            return classOf(box) == "Edit" ? box : descendantOfClass(box, "Edit");
    return nullptr;
}

// The worksheet of the register document whose title names the file, once its grid is there.
HWND documentWorksheet(Gui& gui, const std::string& file, HWND& grid)
{
    const auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    HWND found = nullptr;
    waitFor([&] {
        for (HWND child : mdiChildren(gui.frame)) {
            HWND childGrid = descendant(descendant(descendant(child, kDocumentWrapperId), kDocumentViewId), kDocumentGridId);
            if (childGrid && lowered(titleOf(child)).find(lowered(file)) != std::string::npos) {
                found = child;
                grid = childGrid;
            }
        }
        return found != nullptr;
    }, 60);
    std::string titles;
    for (HWND child : mdiChildren(gui.frame))
        titles += " '" + titleOf(child) + "'";
    require(found != nullptr, "no worksheet of " + file + " opened; worksheets:" + titles);
    gui.maximize(found);
    return found;
}

struct Steps {
    Gui& gui;
    Board& board;
    // Where AppKavrel.exe's output goes, Wine's crash line with it.
    std::string output;
    std::string chipGroup;
    HWND listing = nullptr;
    int failures = 0;

    template <typename Step>
    void run(const char* name, Step step)
    {
        try {
            step();
        } catch (const std::exception& error) {
            ++failures;
            std::string why = error.what();
            const std::string crash = crashLineIn(output);
            if (!crash.empty() && why.find(kCrashLine) == std::string::npos)
                why += " (AppKavrel.exe crashed: " + crash + ")";
            std::printf("FAILED: %s: %s\n", name, why.c_str());
            gui.screenshot(std::string("failed-") + name);
        }
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool board = argc >= 2 && std::string(argv[1]) == "--board";
    if (board ? argc > 3 : argc != 3) {
        std::fprintf(stderr, "usage: kvrungui <run folder> <output file> | kvrungui --board [<program>]\n");
        return 2;
    }
    WSADATA sockets;
    WSAStartup(MAKEWORD(2, 2), &sockets);
    if (board) {
        try {
            return setUpBoardForUser(argc == 3 ? argv[2] : "AppKavrel.exe");
        } catch (const std::exception& error) {
            std::printf("FAILED: the board's set-up: %s\n", error.what());
            return 1;
        }
    }
    const std::string runFolder = argv[1];
    const std::string bin = exeFolder();
    CreateDirectoryA(runFolder.c_str(), nullptr);
    try {
        prepareProgramFolder(bin, runFolder);
        Board board(boardControlPort());
        setUpBoard(board);
        Gui gui(bin, runFolder);
        Steps steps{gui, board, argv[2]};

        steps.run("connect", [&] {
            gui.mainFrame();
            require(waitFor([&] { return board.command("pipe connected") == "ok 1"; }, 60),
                    "the sample project did not connect (simulator: " + board.command("pipe connected") + ")");
            PostMessageA(gui.frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            steps.chipGroup = gui.item("", "Registers").group;
            std::printf("AppKavrel.exe with the shipped AppKavrel.ini on the sample project: connected (simulator: %s)\n"
                        "  task panel: %s\n  screenshot: %s\n",
                        board.command("pipe connected").c_str(), Gui::described(gui.settledPanel()).c_str(),
                        gui.screenshot("1-connected").c_str());
        });
        if (steps.failures)
            return 1;

        steps.run("registers", [&] {
            gui.clickItem(gui.item(steps.chipGroup, "Registers"));
            steps.listing = gui.worksheet(" Registers");
            HWND grid = listingGrid(steps.listing);
            openedRows(gui, grid);
            PostMessageA(gui.frame, WM_COMMAND, gui.command("MID_REGISTER_READ_ALL"), 0);
            std::vector<GridRow> rows;
            const bool shown = waitFor([&] {
                rows = gui.probe.grid(grid);
                for (const RegisterCase& reg : kRegisters)
                    if (rowValue(rows, reg.name) != reg.shown)
                        return false;
                return true;
            }, 60);
            std::string values;
            for (const RegisterCase& reg : kRegisters)
                values += std::string(values.empty() ? "" : ", ") + reg.name + " = " + rowValue(rows, reg.name);
            require(shown, "Read All shows " + values + " where the simulator holds CTRL = 0xA55A, STATUS = 0x5A");
            std::printf("'%s' > Registers > Read All: %s, as the simulator holds them\n  screenshot: %s\n",
                        steps.chipGroup.c_str(), values.c_str(), gui.screenshot("2-registers").c_str());
        });

        steps.run("memory", [&] {
            const PanelItem memory = gui.item(steps.chipGroup, "Memory (");
            gui.clickItem(memory);
            HWND sheet = gui.worksheet(memory.caption.substr(memory.caption.find('(')));
            HWND editor = nullptr;
            require(waitFor([&] { return (editor = descendant(sheet, kHexEditorId)) != nullptr; }, 30),
                    "the memory worksheet has no hex editor");
            std::string line;
            const bool shown = waitFor([&] {
                sendCommand(editor, kSelectAllCommand);
                sendCommand(editor, kCopyTextCommand);
                line = lineWith(clipboardText(), "00000000");
                return line.rfind(kMemoryShown, 0) == 0;
            }, 60);
            require(shown, "the memory view shows '" + line + "' where the simulator holds '" + kMemoryShown + "'");
            std::printf("'%s' > %s: %s, as the simulator holds it\n  screenshot: %s\n", steps.chipGroup.c_str(),
                        memory.caption.c_str(), line.c_str(), gui.screenshot("3-memory").c_str());
        });

        steps.run("console", [&] {
            const PanelItem console = gui.item(steps.chipGroup, "Console");
            gui.clickItem(console);
            HWND sheet = gui.worksheet("Console");
            HWND input = nullptr;
            HWND output = nullptr;
            require(waitFor([&] {
                input = descendant(sheet, kCommandInputId);
                output = descendant(sheet, kOutputId);
                return input && output && GetWindow(input, GW_CHILD);
            }, 30), "the console worksheet has no command line and output");
            armPrint(board);
            type(GetWindow(input, GW_CHILD), kTypedCommand, true);
            std::string shown;
            const bool both = waitFor([&] {
                shown = textOf(output);
                return shown.find(kPrintShown) != std::string::npos && shown.find(kTypedShown) != std::string::npos;
            }, 60);
            require(both, std::string("the console shows '") + shown + "'; expected the board's print '" + kPrintShown +
                              "' and the typed " + kTypedCommand + "'s '" + kTypedShown + "'");
            std::printf("'%s' > Console: the board's print '%s' shown; typed '%s': '%s'\n  screenshot: %s\n",
                        steps.chipGroup.c_str(), kPrintShown, kTypedCommand, lineWith(shown, kTypedShown).c_str(),
                        gui.screenshot("4-console").c_str());
        });

        steps.run("dump", [&] {
            gui.clickItem(gui.item("", "Dump"));
            HWND options = gui.dialog("Options");
            require(options != nullptr, "Dump opened no Options dialog");
            PostMessageA(options, WM_COMMAND, IDOK, 0);
            HWND sheet = gui.worksheet("Dump View");
            HWND edit = nullptr;
            require(waitFor([&] { return (edit = descendant(sheet, kDumpEditId)) != nullptr; }, 30),
                    "the dump worksheet has no text");
            require(steps.listing != nullptr, "no register listing to read again");
            gui.activate(steps.listing);
            PostMessageA(gui.frame, WM_COMMAND, gui.command("MID_REGISTER_READ_ALL"), 0);
            int sent = 0;
            int received = 0;
            const bool both = waitFor([&] {
                sent = received = 0;
                for (const std::string& line : linesOf(textOf(edit))) {
                    sent += line.size() > 2 && line[2] == '>';
                    received += line.size() > 2 && line[2] == '<';
                }
                return sent > 0 && received > 0;
            }, 60);
            gui.activate(sheet);
            require(both, "the dump shows " + std::to_string(sent) + " sent and " + std::to_string(received) +
                              " received lines of the listing's Read All");
            std::printf("Dump: the listing's Read All again: %d lines sent (>) and %d received (<)\n  screenshot: %s\n",
                        sent, received, gui.screenshot("5-dump").c_str());
        });

        steps.run("document", [&] {
            const std::string path = runFolder + "\\" + kDocumentFile;
            {
                std::ofstream file(path, std::ios::binary);
                file << kDocumentText;
                require(file.good(), "the register document " + path + " could not be written");
            }
            gui.pickMenuItem('F', 'O', "File > Open");
            HWND dialog = gui.dialog("Open");
            require(dialog != nullptr, "File > Open showed no Open dialog");
            HWND name = nullptr;
            require(waitFor([&] { return (name = fileNameEdit(dialog)) != nullptr; }, 10), "the Open dialog has no file name box");
            type(name, path, true);
            require(waitFor([&] { return !IsWindow(dialog); }, 30), "the Open dialog stayed open after " + path + " and Enter");
            HWND grid = nullptr;
            HWND sheet = documentWorksheet(gui, kDocumentFile, grid);
            std::vector<GridRow> rows;
            const bool shown = waitFor([&] {
                rows = gui.probe.grid(grid);
                return std::any_of(rows.begin(), rows.end(), [](const GridRow& row) { return row.name == kDocumentRegister; });
            }, 30);
            std::string names;
            for (const GridRow& row : rows)
                names += std::string(names.empty() ? "" : ", ") + row.name;
            require(shown, "the worksheet '" + titleOf(sheet) + "' shows " + (names.empty() ? "no rows" : names) +
                               " where the document holds " + kDocumentRegister);
            std::printf("File > Open of %s: its worksheet shows the register %s\n  screenshot: %s\n", path.c_str(),
                        kDocumentRegister, gui.screenshot("6-document").c_str());
        });

        steps.run("exit", [&] {
            require(gui.running(), "AppKavrel.exe ended before File > Exit");
            gui.pickMenuItem('F', 'X', "File > Exit");
            require(waitFor([&] { return !gui.running(); }, 60), "AppKavrel.exe still runs 60 s after File > Exit");
            const std::string crash = crashLineIn(steps.output);
            require(crash.empty(), "AppKavrel.exe crashed: " + crash);
            require(gui.exitCode() == 0, "AppKavrel.exe ended with exit code " + std::to_string(gui.exitCode()));
            std::printf("File > Exit: AppKavrel.exe ended with exit code 0, no crash in its output\n");
        });
        return steps.failures ? 1 : 0;
    } catch (const std::exception& error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
}
