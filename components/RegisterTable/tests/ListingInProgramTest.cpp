// The listing and the help bar in the real program: AppKavrel.exe with the test frame (it serves
// the bar manager and logs menus, bars and the task panel), the Dump tests' stand-in of the MDI
// shell's worksheets, RegisterHint.zcm and RegisterTable.zcm, CKavrel.exe and the simulated board,
// whose chip has the fixture database's "Registers" collection and register blocks. The
// help bar docks on the left, "&View" -> "Help Bar" hides and shows it; the task panel's
// "Registers" opens the chip's listing and a second click activates it; selecting the register
// (its block opened by a double click) shows its page in the bar and Enter reads it from the
// board; a register filter typed narrows the listing to the block that holds the register. The register documents' probe reads the
// listing's rows. Then the program as shipped (its shipped "AppKavrel.ini", the probe loaded after
// its modules): the chip's "Registers" item of the workspace panel, clicked, opens one listing,
// whose CTRL read by Enter shows the board's value; Ctrl+C, V and X pressed on the keyboard in its
// grid and boxes, and the selection opened in a worksheet of its own. Screenshots under
// build/artifacts/registertable/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "guiprobe/Windows.h"
#include "Screenshot.h"
#include "probe/ProbeGrid.h"
#include "kcl/ScopedCoInitialize.h"

using namespace appkavreltest;

namespace {

constexpr UINT kHelpViewId = 0xE900;
constexpr UINT kPageListId = 1;

// An item of the panel as the test frame logs it.
struct LoggedItem {
    std::string caption;
    POINT centre{};
};

// AppKavrel.exe on the fixture board with the listing's and the help bar's modules.
class ListingProgram {
public:
    ListingProgram()
        : folders({testFrame(), {"dumptest_shell.zcm", "DumpTestShell"}, {"RegisterHint.zcm", "RegisterHint"},
                   {"RegisterTable.zcm", "RegisterTable"}, {"registersheet_probe.zcm", "SheetProbe"}})
    {
        waitForServerToLeave();
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog().c_str());
        writeChipDatabase(folders.data(), board.dataPort());
        CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
        {
            const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
            writeSettingsFile(folders.defaultSettingsFile());
        }
        std::ofstream(folders.settingsFile(), std::ios::binary)
            << R"(<settings FormatVersion="1"><property name="DontShowNews" value="true"/></settings>)";
        program = std::make_unique<Program>(folders);
    }
    ~ListingProgram()
    {
        if (program->running() && frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            EXPECT_EQ(program->exitCode(), 0u);
        }
        program.reset();
        EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
    }

    std::string probeLog() const { return folders.temp() + "\\probe.log"; }

    bool connected()
    {
        return waitFor([&] { return (frame = program->window(nullptr, kFrameTitle)) != nullptr; }) &&
               waitFor([&] {
                   const Lines lines = linesOf(folders.log());
                   return std::find(lines.begin(), lines.end(), "event 4") != lines.end();
               }, 120);
    }

    std::vector<LoggedItem> panelItems()
    {
        static const char request[] = "panel";
        COPYDATASTRUCT data{0, sizeof request - 1, const_cast<char*>(request)};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 20000, &answer);
        const Lines lines = linesOf(folders.log());
        const auto begin = std::find(lines.rbegin(), lines.rend(), "panel begin").base();
        std::vector<LoggedItem> items;
        for (auto line = begin; line != lines.end() && *line != "panel end"; ++line) {
            if (line->rfind("item ", 0) != 0)
                continue;
            std::vector<std::string> parts;
            std::stringstream fields(line->substr(5));
            for (std::string part; std::getline(fields, part, '|');)
                parts.push_back(part);
            if (parts.size() >= 4)
                items.push_back({parts[1], {std::stol(parts[3]), std::stol(parts[3].substr(parts[3].find(',') + 1))}});
        }
        return items;
    }

    // The program's visible top-level windows whose title ends with the text.
    std::vector<HWND> windowsEndingWith(const std::string& suffix) const
    {
        struct Search {
            DWORD process;
            std::string suffix;
            std::vector<HWND> found;
        } search{program->id(), suffix, {}};
        EnumWindows(
            [](HWND window, LPARAM parameter) {
                auto& s = *reinterpret_cast<Search*>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char title[256] = {};
                GetWindowTextA(window, title, sizeof title);
                const std::string text(title);
                if (owner == s.process && IsWindowVisible(window) && text.size() >= s.suffix.size() &&
                    text.compare(text.size() - s.suffix.size(), s.suffix.size(), s.suffix) == 0)
                    s.found.push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    SimulatedBoard board;
    ProgramFolders folders;
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
};

HWND descendantWithId(HWND parent, UINT id)
{
    struct Search {
        UINT id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM parameter) {
            auto& s = *reinterpret_cast<Search*>(parameter);
            if (static_cast<UINT>(GetDlgCtrlID(window)) != s.id)
                return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void click(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(window, WM_MOUSEMOVE, 0, where);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

} // namespace

TEST(ListingInProgram, RegistersOpensTheChipsListingOnceAndTheHelpBarShowsTheSelectedRegister)
{
    ListingProgram app;
    app.board.query("chip set 37 1234 ab cd");
    ASSERT_TRUE(app.connected());

    // The help bar docked on the left with its sizes, and its "&View" entry.
    const Lines log = linesOf(app.folders.log());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("HelpBar dock 1 share 0.50 height 300") != std::string::npos;
    }));
    const unsigned toggle = menuCommand(log, "&View|Help Bar");
    ASSERT_NE(toggle, 0u);
    HWND helpView = nullptr;
    ASSERT_TRUE(waitFor([&] { return (helpView = descendantWithId(app.frame, kHelpViewId)) != nullptr; }));
    EXPECT_TRUE(IsWindowVisible(helpView));
    PostMessageA(app.frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(helpView); }, 20));
    PostMessageA(app.frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(helpView) != FALSE; }, 20));

    // "Registers" for the chip opens its listing; a second click brings the same one back.
    HWND panel = descendantWithId(app.frame, 1234);
    ASSERT_TRUE(panel);
    LoggedItem registers;
    ASSERT_TRUE(waitFor([&] {
        for (const LoggedItem& item : app.panelItems())
            if (item.caption == "Registers")
                registers = item;
        return !registers.caption.empty();
    }, 30));
    click(panel, registers.centre);
    std::vector<HWND> listings;
    ASSERT_TRUE(waitFor([&] { return !(listings = app.windowsEndingWith(" Registers")).empty(); }, 30))
        << "windows: " << [&] {
               std::string titles;
               for (HWND window : app.windowsEndingWith("")) {
                   char title[256] = {};
                   GetWindowTextA(window, title, sizeof title);
                   titles += std::string("[") + title + "] " + textsOf(window) + "; ";
               }
               return titles + "\nshared log:\n" + contentOf(app.folders.sharedLog());
           }();
    click(panel, registers.centre);
    EXPECT_FALSE(waitFor([&] { return app.windowsEndingWith(" Registers").size() > 1; }, 3)) << "a second listing";

    // The chip's three blocks; the Control block opened by a double click and CTRL clicked: the
    // help bar shows its page, Enter reads it from the board.
    HWND listing = listings[0];
    HWND form = descendantWithId(listing, 18001);
    ASSERT_TRUE(form);
    HWND grid = nullptr;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            grid = child;
    }
    ASSERT_TRUE(grid);
    HWND pageList = descendantWithId(helpView, kPageListId);
    ASSERT_TRUE(pageList);
    const LRESULT blankLines = SendMessageA(pageList, LB_GETCOUNT, 0, 0);
    probegrid::Rows rows;
    const auto blockRows = [](const probegrid::Rows& shown) {
        probegrid::Names names;
        for (const probegrid::GridRow& row : shown)
            if (row.depth == 0)
                names.push_back(row.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto registersOf = [](const probegrid::Rows& shown) {
        probegrid::Names names;
        for (const probegrid::GridRow& row : shown)
            if (row.depth == 1)
                names.push_back(row.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(waitFor([&] {
        return blockRows(rows = probegrid::gridRows(grid, app.probeLog())) ==
               probegrid::Names{"Category: Control", "Category: Status", "Category: Timing"};
    }, 30)) << probegrid::described(rows);
    const probegrid::GridRow control = probegrid::rowNamed(rows, "Category: Control");
    const LPARAM where = MAKELPARAM((control.cell.left + control.cell.right) / 2, (control.cell.top + control.cell.bottom) / 2);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    PostMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    ASSERT_TRUE(waitFor([&] {
        return registersOf(rows = probegrid::gridRows(grid, app.probeLog())) ==
               probegrid::Names{"CLOCK", "CONFIG", "CTRL", "RESET"};
    }, 30)) << probegrid::described(rows);
    probegrid::click(grid, probegrid::rowNamed(rows, "CTRL"));
    EXPECT_TRUE(waitFor([&] { return SendMessageA(pageList, LB_GETCOUNT, 0, 0) > blankLines; }, 20))
        << "the help bar shows no page";
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(grid, app.probeLog())) == probegrid::Names{"CTRL"};
    }, 20)) << probegrid::described(rows);
    PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(waitFor([&] {
        return probegrid::valueOf(rows = probegrid::gridRows(grid, app.probeLog()), "CTRL") == "0xABCD";
    }, 30)) << probegrid::described(rows);
    kvtest::takeScreenshot(app.frame, "registertable/help_bar_in_program");
    kvtest::takeScreenshot(listing, "registertable/listing_in_program");

    // A category search typed, then a register filter: the filter's timer puts the category
    // search box back to its prompt (with one block the category boxes are disabled for the user).
    auto boxText = [&](UINT id) {
        char text[64] = {};
        SendMessageA(GetDlgItem(form, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    SendMessageA(GetDlgItem(form, 18010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Sta"));
    SendMessageA(GetDlgItem(form, 18002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("STATUS"));
    EXPECT_TRUE(waitFor([&] { return boxText(18010) == "Search"; }, 20)) << boxText(18010);
    EXPECT_EQ("STATUS", boxText(18002));
    // Only the block that holds STATUS stays.
    EXPECT_TRUE(waitFor([&] {
        return blockRows(rows = probegrid::gridRows(grid, app.probeLog())) == probegrid::Names{"Category: Status"};
    }, 20)) << probegrid::described(rows);
    kvtest::takeScreenshot(listing, "registertable/filtered_listing_in_program");
}

namespace {

// The frame's MDI children whose title ends with the text.
std::vector<HWND> worksheetsEndingWith(HWND frame, const std::string& suffix)
{
    std::vector<HWND> found;
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        char title[256] = {};
        GetWindowTextA(child, title, sizeof title);
        const std::string text(title);
        if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(child);
    }
    return found;
}

} // namespace

TEST(ListingInProgram, TheShippedProgramsRegistersItemOpensTheListingThatReadsTheBoard)
{
    std::string probeLog;
    ShippedProgram shipped{{{"registersheet_probe.zcm", "SheetProbe"}}};
    // The probe's log in the data folder, named before the program starts.
    shipped.chipDatabase = [&](const std::string& appData) {
        probeLog = appData + "\\probe.log";
        _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog.c_str());
    };
    BoardProgram app(shipped, {{"DontShowNews", "true"}});
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    app.board().query("chip set 37 1234 ab cd");
    HWND panel = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panel) << "no workspace panel";
    // "Registers" is listed as the project loads, before it connects; the console's item comes
    // with the connection, the last change of the chip's group.
    PanelItem console;
    ASSERT_TRUE(waitFor([&] { return findPanelItem(panel, "Console", console, kChipName); }, 120))
        << "the project did not connect: " << describedPanel(panel);
    std::vector<HWND> listings;
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(clickPanelItemWhenShown(panel, "Registers", 120, kChipName))
            << "no register item under the chip: " << describedPanel(panel);
        ASSERT_TRUE(waitFor([&] { return (listings = worksheetsEndingWith(app.mainWindow(), " Registers")).size() == 1; }, 30))
            << "no listing among the worksheets: " << [&] {
                   std::string titles;
                   for (HWND child : worksheetsEndingWith(app.mainWindow(), ""))
                       titles += textsOf(child) + "; ";
                   kvtest::takeScreenshot(app.mainWindow(), "registertable/no_listing_in_shipped_program");
                   return titles;
               }();
    }
    EXPECT_FALSE(waitFor([&] { return worksheetsEndingWith(app.mainWindow(), " Registers").size() > 1; }, 2))
        << "a second listing";

    // The Control block opened by a double click, CTRL selected and read from the board by Enter.
    HWND form = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form = descendantWithId(listings[0], 18001)) != nullptr; }));
    HWND grid = nullptr;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            grid = child;
    }
    ASSERT_TRUE(grid);
    probegrid::Rows rows;
    ASSERT_TRUE(waitFor([&] {
        rows = probegrid::gridRows(grid, probeLog);
        return std::any_of(rows.begin(), rows.end(), [](const probegrid::GridRow& row) { return row.name == "Category: Control"; });
    }, 30)) << probegrid::described(rows);
    const probegrid::GridRow control = probegrid::rowNamed(rows, "Category: Control");
    const LPARAM where = MAKELPARAM((control.cell.left + control.cell.right) / 2, (control.cell.top + control.cell.bottom) / 2);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    PostMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    ASSERT_TRUE(waitFor([&] {
        rows = probegrid::gridRows(grid, probeLog);
        return std::any_of(rows.begin(), rows.end(), [](const probegrid::GridRow& row) { return row.name == "CTRL"; });
    }, 30)) << probegrid::described(rows);
    probegrid::click(grid, probegrid::rowNamed(rows, "CTRL"));
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(grid, probeLog)) == probegrid::Names{"CTRL"};
    }, 20)) << probegrid::described(rows);
    PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(waitFor([&] { return probegrid::valueOf(rows = probegrid::gridRows(grid, probeLog), "CTRL") == "0xABCD"; }, 30))
        << probegrid::described(rows);
    kvtest::takeScreenshot(app.mainWindow(), "registertable/listing_in_shipped_program");
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}

namespace {

using guiprobe::clipboardText;

void putClipboardText(const std::string& text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// The registers' clipboard format's text (the Controls library's references); empty when it holds none.
std::string clipboardRegisters()
{
    std::string text;
    const UINT format = RegisterClipboardFormatA("Registers.xml-copy&paste.kavrelclip");
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(format)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            text.assign(chars, strnlen(chars, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

HWND focusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::string boxText(HWND box)
{
    char text[128] = {};
    SendMessageTimeoutA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
    return text;
}

// The box clicked: it takes the focus (and drops its prompt word).
bool focusBox(HWND frame, HWND box)
{
    PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    return waitFor([&] { return focusOf(frame) == box; }, 10);
}

} // namespace

// The shipped program's listing, as the keyboard and the menu reach it: Ctrl+C in the grid puts
// the selected register on the clipboard; in the registers boxes Ctrl+V, C and X are the box's;
// in the categories filter box Ctrl+C is the grid's copy. "Show Registers In Category" opens the
// selection in a worksheet of its own, titled after its category, whose register reads the board;
// the chip's "Registers" item then still brings back the chip's own listing.
TEST(ListingInProgram, TheShippedListingsClipboardKeysAndItsSelectionInAWorksheetOfItsOwn)
{
    std::string probeLog;
    ShippedProgram shipped{{{"registersheet_probe.zcm", "SheetProbe"}}};
    shipped.chipDatabase = [&](const std::string& appData) {
        probeLog = appData + "\\probe.log";
        _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog.c_str());
    };
    BoardProgram app(shipped, {{"DontShowNews", "true"}});
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND frame = app.mainWindow();
    app.board().query("chip set 37 1234 ab cd");
    app.board().query("chip set 37 20 00 5a");
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel) << "no workspace panel";
    PanelItem console;
    ASSERT_TRUE(waitFor([&] { return findPanelItem(panel, "Console", console, kChipName); }, 120))
        << "the project did not connect: " << describedPanel(panel);
    const unsigned byCategory = probegrid::commandId(probeLog, "MID_SHOW_REGISTERS_IN_CATEGORY");
    ASSERT_NE(byCategory, 0u);
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Registers", 120, kChipName)) << describedPanel(panel);
    std::vector<HWND> listings;
    ASSERT_TRUE(waitFor([&] { return (listings = worksheetsEndingWith(frame, " Registers")).size() == 1; }, 30));
    HWND listing = listings[0];
    HWND form = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form = descendantWithId(listing, 18001)) != nullptr; }));
    HWND grid = nullptr;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            grid = child;
    }
    ASSERT_TRUE(grid);
    PostMessageA(FindWindowExA(frame, nullptr, "MDIClient", nullptr), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(listing), 0);

    // The Status block opened, STATUS selected.
    probegrid::Rows rows;
    ASSERT_TRUE(waitFor([&] {
        rows = probegrid::gridRows(grid, probeLog);
        return std::any_of(rows.begin(), rows.end(), [](const probegrid::GridRow& row) { return row.name == "Category: Status"; });
    }, 30)) << probegrid::described(rows);
    const probegrid::GridRow block = probegrid::rowNamed(rows, "Category: Status");
    const LPARAM where = MAKELPARAM((block.cell.left + block.cell.right) / 2, (block.cell.top + block.cell.bottom) / 2);
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    PostMessageA(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(grid, WM_LBUTTONUP, 0, where);
    ASSERT_TRUE(waitFor([&] {
        rows = probegrid::gridRows(grid, probeLog);
        return std::any_of(rows.begin(), rows.end(), [](const probegrid::GridRow& row) { return row.name == "STATUS"; });
    }, 30)) << probegrid::described(rows);
    probegrid::click(grid, probegrid::rowNamed(rows, "STATUS"));
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(grid, probeLog)) == probegrid::Names{"STATUS"};
    }, 20)) << probegrid::described(rows);

    // "Show Registers In Category" on the selected STATUS: a worksheet of its own titled after
    // its category, with that register alone, read from the board by Enter.
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(grid, probeLog)) == probegrid::Names{"STATUS"};
    }, 20)) << probegrid::described(rows);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(byCategory, 0), 0);
    HWND selection = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (HWND child : worksheetsEndingWith(frame, ""))
            if (child != listing && descendantWithId(child, 18001))
                selection = child;
        return selection != nullptr;
    }, 30)) << "no second worksheet";
    HWND selectionForm = nullptr;
    ASSERT_TRUE(waitFor([&] { return (selectionForm = descendantWithId(selection, 18001)) != nullptr; }));
    // The form's grid is made after the form itself.
    HWND selectionGrid = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (HWND child = GetWindow(selectionForm, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            if (id < 18000 || id > 18011)
                selectionGrid = child;
        }
        return selectionGrid != nullptr;
    })) << "no grid in the second worksheet";
    const auto registersIn = [](const probegrid::Rows& shown) {
        probegrid::Names names;
        for (const probegrid::GridRow& row : shown)
            if (row.name.rfind("Category: ", 0) != 0 && row.depth <= 1)
                names.push_back(row.name);
        return names;
    };
    ASSERT_TRUE(waitFor([&] {
        return registersIn(rows = probegrid::gridRows(selectionGrid, probeLog)) == probegrid::Names{"STATUS"};
    }, 30)) << probegrid::described(rows);
    probegrid::click(selectionGrid, probegrid::rowNamed(rows, "STATUS"));
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(selectionGrid, probeLog)) == probegrid::Names{"STATUS"};
    }, 20)) << probegrid::described(rows);
    PostMessageA(selectionGrid, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(waitFor([&] {
        return probegrid::valueOf(rows = probegrid::gridRows(selectionGrid, probeLog), "STATUS") == "0x5A";
    }, 30)) << probegrid::described(rows);
    kvtest::takeScreenshot(frame, "registertable/selection_in_shipped_program");

    // The chip's "Registers" brings back its own listing, no third one.
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Registers", 30, kChipName));
    EXPECT_TRUE(waitFor([&] {
        HWND active = reinterpret_cast<HWND>(
            SendMessageA(FindWindowExA(frame, nullptr, "MDIClient", nullptr), WM_MDIGETACTIVE, 0, 0));
        return active == listing;
    }, 20));
    EXPECT_TRUE(IsWindow(selection));

    // Ctrl+C in the grid: the selected register's reference.
    probegrid::click(grid, probegrid::rowNamed(probegrid::gridRows(grid, probeLog), "STATUS"));
    ASSERT_TRUE(waitFor([&] {
        return probegrid::selectedOf(rows = probegrid::gridRows(grid, probeLog)) == probegrid::Names{"STATUS"};
    }, 20)) << probegrid::described(rows);
    putClipboardText("nothing yet");
    pressWithControl(frame, 'C');
    EXPECT_TRUE(waitFor([&] { return clipboardRegisters().find("\"kvsim-status\"") != std::string::npos; }, 10))
        << "clipboard: " << clipboardRegisters();

    // The registers search box: Ctrl+V pastes into it.
    HWND search = GetDlgItem(form, 18000);
    HWND filter = GetDlgItem(form, 18002);
    HWND categoriesFilter = GetDlgItem(form, 18011);
    ASSERT_TRUE(focusBox(frame, search));
    EXPECT_EQ(boxText(search), "");
    putClipboardText("VERSION");
    pressWithControl(frame, 'V');
    EXPECT_TRUE(waitFor([&] { return boxText(search) == "VERSION"; }, 10)) << boxText(search);
    // The registers filter box: its own selected text copied, then cut.
    ASSERT_TRUE(focusBox(frame, filter));
    SendMessageA(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("IRQ"));
    SendMessageA(filter, EM_SETSEL, 0, 2);
    pressWithControl(frame, 'C');
    EXPECT_TRUE(waitFor([&] { return clipboardText() == "IR"; }, 10)) << clipboardText();
    SendMessageA(filter, EM_SETSEL, 0, -1);
    pressWithControl(frame, 'X');
    EXPECT_TRUE(waitFor([&] { return clipboardText() == "IRQ" && boxText(filter).empty(); }, 10))
        << clipboardText() << " / " << boxText(filter);
    // The categories filter box: Ctrl+C is the grid's copy of its selection, not the box's text.
    SendMessageA(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendMessageA(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    ASSERT_TRUE(focusBox(frame, categoriesFilter));
    SendMessageA(categoriesFilter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Sta"));
    SendMessageA(categoriesFilter, EM_SETSEL, 0, -1);
    putClipboardText("nothing yet");
    pressWithControl(frame, 'C');
    ASSERT_TRUE(waitFor([&] { return clipboardRegisters().find("\"kvsim-status\"") != std::string::npos; }, 10))
        << "clipboard: " << clipboardRegisters() << " / " << clipboardText();
    EXPECT_NE(clipboardText(), "Sta");
    SendMessageA(categoriesFilter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    kvtest::takeScreenshot(frame, "registertable/listing_keys_in_shipped_program");

    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}
