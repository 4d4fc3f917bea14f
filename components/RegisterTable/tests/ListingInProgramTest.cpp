// The listing and the help bar in the real program: AppKavrel.exe with the test frame (it serves
// the bar manager and the MDI shell's worksheets, and logs menus, bars and the task panel),
// RegisterHint.zcm, RegisterTable.zcm and the GUI probe, CKavrel.exe and the simulated board,
// whose chip has the fixture database's "Registers" collection and register blocks. The
// help bar docks on the left, "&View" -> "Help Bar" hides and shows it; the task panel's
// "Registers" opens the chip's listing and a second click activates it; selecting the register
// (its block opened by a double click) shows its page in the bar and Enter reads it from the
// board; a register filter typed narrows the listing to the block that holds the register. The
// probe reads the listing's rows. Then the program as shipped (its shipped "AppKavrel.ini", the probe loaded after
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
#include "Screenshot.h"
#include "guiprobe/Grid.h"

using namespace appkavreltest;
using guiprobe::GridRow;
using guiprobe::Names;
using guiprobe::Rows;
using guiprobe::described;
using guiprobe::descendant;
using guiprobe::isSelected;
using guiprobe::openBlock;
using guiprobe::selectRow;
using guiprobe::worksheetsEndingWith;

namespace {

constexpr int kHelpViewId = 0xE900;
constexpr int kPageListId = 1;
constexpr int kFormId = 18001;

// AppKavrel.exe on the fixture board with the test frame, the listing's and the help bar's
// modules and the probe.
class ListingProgram : public BoardProgram {
public:
    ListingProgram()
        : BoardProgram({testFrame(), {"RegisterHint.zcm", "RegisterHint"}, {"RegisterTable.zcm", "RegisterTable"}, guiProbe()},
                       {{"DontShowNews", "true"}})
    {
    }

    // The program's visible top-level windows whose title ends with the text.
    std::vector<HWND> windowsEndingWith(const std::string& suffix) const
    {
        std::vector<HWND> found;
        for (HWND window : guiprobe::processWindows(program().id()))
            if (guiprobe::endsWith(guiprobe::titleOf(window), suffix))
                found.push_back(window);
        return found;
    }
};

// AppKavrel.exe as shipped, with the probe, once the chip's project has connected: the
// console's item comes with the connection, the last change of the chip's group.
class ShippedListing : public BoardProgram {
public:
    ShippedListing() : BoardProgram(ShippedProgram{{guiProbe()}}, {{"DontShowNews", "true"}}) {}

    bool connected(HWND panel) { return panelItemShown(panel, "Console", 120, kChipName); }
};

// The listing's grid: the child of its form that is none of its boxes. The form's grid is made
// after the form itself: null until both are there.
HWND listingGrid(HWND listing)
{
    HWND form = descendant(listing, kFormId);
    HWND grid = nullptr;
    for (HWND child = form ? GetWindow(form, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            grid = child;
    }
    return grid;
}

// Enter on the selected register reads it; the row then shows the value.
bool readsAs(const guiprobe::Probe& probe, HWND grid, const std::string& name, const std::string& value, Rows& rows)
{
    PostMessageA(grid, WM_KEYDOWN, VK_RETURN, 0);
    return waitFor([&] { return guiprobe::valueOf(rows = probe.grid(grid), name) == value; }, 30);
}

} // namespace

TEST(ListingInProgram, RegistersOpensTheChipsListingOnceAndTheHelpBarShowsTheSelectedRegister)
{
    ListingProgram app;
    app.board().query("chip set 37 1234 ab cd");
    ASSERT_TRUE(app.mainWindow());
    HWND frame = app.mainWindow();
    const guiprobe::Probe probe = app.probe();

    // The help bar docked on the left with its sizes, and its "&View" entry.
    const Lines log = app.log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("HelpBar dock 1 share 0.50 height 300") != std::string::npos;
    }));
    const unsigned toggle = menuCommand(log, "&View|Help Bar");
    ASSERT_NE(toggle, 0u);
    HWND helpView = nullptr;
    ASSERT_TRUE(waitFor([&] { return (helpView = descendant(frame, kHelpViewId)) != nullptr; }));
    EXPECT_TRUE(IsWindowVisible(helpView));
    PostMessageA(frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(helpView); }, 20));
    PostMessageA(frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(helpView) != FALSE; }, 20));

    // "Registers" for the chip opens its listing; a second click brings the same one back.
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel);
    LoggedPanelEntry registers;
    ASSERT_TRUE(waitFor([&] {
        for (const LoggedPanelEntry& entry : app.loggedPanel())
            if (!entry.group && entry.caption == "Registers")
                registers = entry;
        return !registers.caption.empty();
    }, 30));
    guiprobe::click(panel, registers.centre);
    std::vector<HWND> listings;
    ASSERT_TRUE(waitFor([&] { return !(listings = app.windowsEndingWith(" Registers")).empty(); }, 30))
        << "windows: " << app.program().shownWindows() << "\nshared log:\n" << contentOf(app.folders().sharedLog());
    guiprobe::click(panel, registers.centre);
    EXPECT_FALSE(waitFor([&] { return app.windowsEndingWith(" Registers").size() > 1; }, 3)) << "a second listing";

    // The chip's three blocks; the Control block opened by a double click and CTRL clicked: the
    // help bar shows its page, Enter reads it from the board.
    HWND listing = listings[0];
    HWND form = descendant(listing, kFormId);
    ASSERT_TRUE(form);
    HWND grid = listingGrid(listing);
    ASSERT_TRUE(grid);
    HWND pageList = descendant(helpView, kPageListId);
    ASSERT_TRUE(pageList);
    const LRESULT blankLines = SendMessageA(pageList, LB_GETCOUNT, 0, 0);
    Rows rows;
    const auto namesAt = [](int depth, const Rows& shown) {
        Names names;
        for (const GridRow& row : shown)
            if (row.depth == depth)
                names.push_back(row.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(waitFor([&] {
        return namesAt(0, rows = probe.grid(grid)) == Names{"Category: Control", "Category: Status", "Category: Timing"};
    }, 30)) << described(rows);
    guiprobe::doubleClick(grid, guiprobe::rowNamed(rows, "Category: Control"));
    ASSERT_TRUE(waitFor([&] { return namesAt(1, rows = probe.grid(grid)) == Names{"CLOCK", "CONFIG", "CTRL", "RESET"}; }, 30))
        << described(rows);
    guiprobe::click(grid, guiprobe::rowNamed(rows, "CTRL"));
    EXPECT_TRUE(waitFor([&] { return SendMessageA(pageList, LB_GETCOUNT, 0, 0) > blankLines; }, 20))
        << "the help bar shows no page";
    ASSERT_TRUE(isSelected(probe, grid, "CTRL", rows)) << described(rows);
    EXPECT_TRUE(readsAs(probe, grid, "CTRL", "0xABCD", rows)) << described(rows);
    kvtest::takeScreenshot(frame, "registertable/help_bar_in_program");
    kvtest::takeScreenshot(listing, "registertable/listing_in_program");

    // A category search typed, then a register filter: the filter's timer puts the category
    // search box back to its prompt (with one block the category boxes are disabled for the user).
    auto boxText = [&](int id) {
        char text[64] = {};
        SendMessageA(GetDlgItem(form, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    SendMessageA(GetDlgItem(form, 18010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Sta"));
    SendMessageA(GetDlgItem(form, 18002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("STATUS"));
    EXPECT_TRUE(waitFor([&] { return boxText(18010) == "Search"; }, 20)) << boxText(18010);
    EXPECT_EQ("STATUS", boxText(18002));
    // Only the block that holds STATUS stays.
    EXPECT_TRUE(waitFor([&] { return namesAt(0, rows = probe.grid(grid)) == Names{"Category: Status"}; }, 20))
        << described(rows);
    kvtest::takeScreenshot(listing, "registertable/filtered_listing_in_program");
}

TEST(ListingInProgram, TheShippedProgramsRegistersItemOpensTheListingThatReadsTheBoard)
{
    ShippedListing app;
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    app.board().query("chip set 37 1234 ab cd");
    HWND panel = workspacePanel(app.mainWindow());
    ASSERT_TRUE(panel) << "no workspace panel";
    const guiprobe::Probe probe = app.probe();
    // "Registers" is listed as the project loads, before it connects.
    ASSERT_TRUE(app.connected(panel)) << "the project did not connect: " << describedPanel(panel);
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
    HWND grid = nullptr;
    ASSERT_TRUE(waitFor([&] { return (grid = listingGrid(listings[0])) != nullptr; }));
    Rows rows;
    ASSERT_TRUE(openBlock(probe, grid, "Category: Control", "CTRL", rows)) << described(rows);
    ASSERT_TRUE(selectRow(probe, grid, "CTRL", rows)) << described(rows);
    EXPECT_TRUE(readsAs(probe, grid, "CTRL", "0xABCD", rows)) << described(rows);
    kvtest::takeScreenshot(app.mainWindow(), "registertable/listing_in_shipped_program");
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}

namespace {

using guiprobe::ClipboardChange;
using guiprobe::clipboardText;
using guiprobe::focusOf;
using guiprobe::putClipboardText;

// The registers' clipboard format's text (the Controls library's references) that the key put
// there; empty until it changed the clipboard, or when it holds none.
std::string copiedRegisters(const ClipboardChange& copy)
{
    return copy.text("Registers.xml-copy&paste.kavrelclip");
}

// The categories shown, in order.
Names categoriesOf(const Rows& rows)
{
    Names names;
    for (const GridRow& row : rows)
        if (row.depth == 0)
            names.push_back(row.name);
    return names;
}

std::string boxText(HWND box)
{
    return guiprobe::textOf(box);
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
    ShippedListing app;
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND frame = app.mainWindow();
    app.board().query("chip set 37 1234 ab cd");
    app.board().query("chip set 37 20 00 5a");
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel) << "no workspace panel";
    const guiprobe::Probe probe = app.probe();
    ASSERT_TRUE(app.connected(panel)) << "the project did not connect: " << describedPanel(panel);
    const unsigned byCategory = probe.commandId("MID_SHOW_REGISTERS_IN_CATEGORY");
    ASSERT_NE(byCategory, 0u);
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Registers", 120, kChipName)) << describedPanel(panel);
    std::vector<HWND> listings;
    ASSERT_TRUE(waitFor([&] { return (listings = worksheetsEndingWith(frame, " Registers")).size() == 1; }, 30));
    HWND listing = listings[0];
    HWND grid = nullptr;
    ASSERT_TRUE(waitFor([&] { return (grid = listingGrid(listing)) != nullptr; }));
    HWND form = descendant(listing, kFormId);
    guiprobe::maximiseWorksheet(frame, listing);

    // The Status block opened, STATUS selected.
    Rows rows;
    ASSERT_TRUE(openBlock(probe, grid, "Category: Status", "STATUS", rows)) << described(rows);
    ASSERT_TRUE(selectRow(probe, grid, "STATUS", rows)) << described(rows);

    // "Show Registers In Category" on the selected STATUS: a worksheet of its own titled after
    // its category, with that register alone, read from the board by Enter.
    ASSERT_TRUE(isSelected(probe, grid, "STATUS", rows)) << described(rows);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(byCategory, 0), 0);
    HWND selection = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (HWND child : worksheetsEndingWith(frame, ""))
            if (child != listing && descendant(child, kFormId))
                selection = child;
        return selection != nullptr;
    }, 30)) << "no second worksheet";
    HWND selectionGrid = nullptr;
    ASSERT_TRUE(waitFor([&] { return (selectionGrid = listingGrid(selection)) != nullptr; })) << "no grid in the second worksheet";
    const auto registersIn = [](const Rows& shown) {
        Names names;
        for (const GridRow& row : shown)
            if (row.name.rfind("Category: ", 0) != 0 && row.depth <= 1)
                names.push_back(row.name);
        return names;
    };
    ASSERT_TRUE(waitFor([&] { return registersIn(rows = probe.grid(selectionGrid)) == Names{"STATUS"}; }, 30))
        << described(rows);
    ASSERT_TRUE(selectRow(probe, selectionGrid, "STATUS", rows)) << described(rows);
    EXPECT_TRUE(readsAs(probe, selectionGrid, "STATUS", "0x5A", rows)) << described(rows);
    kvtest::takeScreenshot(frame, "registertable/selection_in_shipped_program");

    // The chip's "Registers" brings back its own listing, no third one.
    ASSERT_TRUE(clickPanelItemWhenShown(panel, "Registers", 30, kChipName));
    EXPECT_TRUE(waitFor([&] { return guiprobe::activeWorksheet(frame) == listing; }, 20));
    EXPECT_TRUE(IsWindow(selection));

    // Ctrl+C in the grid, once it has the focus: the selected register's reference.
    rows = probe.grid(grid);
    ASSERT_TRUE(selectRow(probe, grid, "STATUS", rows)) << described(rows);
    ASSERT_TRUE(waitFor([&] { return focusOf(frame) == grid; }, 10)) << "the grid has no focus";
    putClipboardText("nothing yet");
    {
        const ClipboardChange copy;
        pressWithControl(frame, 'C');
        EXPECT_TRUE(waitFor([&] { return copiedRegisters(copy).find("\"kvsim-status\"") != std::string::npos; }, 10))
            << "clipboard: " << copiedRegisters(copy);
    }

    // The categories filter box: Ctrl+C is the grid's copy of its selection, not the box's text.
    // The box's filter has left the Status category alone before the key, and the registers
    // boxes still show their prompts, so no search changes the selection meanwhile.
    HWND search = GetDlgItem(form, 18000);
    HWND filter = GetDlgItem(form, 18002);
    HWND categoriesFilter = GetDlgItem(form, 18011);
    ASSERT_TRUE(focusBox(frame, categoriesFilter));
    SendMessageA(categoriesFilter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Sta"));
    ASSERT_TRUE(waitFor([&] { return categoriesOf(rows = probe.grid(grid)) == Names{"Category: Status"}; }, 20))
        << described(rows);
    ASSERT_TRUE(selectRow(probe, grid, "STATUS", rows)) << described(rows);
    ASSERT_TRUE(focusBox(frame, categoriesFilter));
    SendMessageA(categoriesFilter, EM_SETSEL, 0, -1);
    putClipboardText("nothing yet");
    {
        const ClipboardChange copy;
        pressWithControl(frame, 'C');
        ASSERT_TRUE(waitFor([&] { return copiedRegisters(copy).find("\"kvsim-status\"") != std::string::npos; }, 10))
            << "clipboard: " << copiedRegisters(copy) << " / " << clipboardText();
        EXPECT_NE(clipboardText(), "Sta");
    }
    SendMessageA(categoriesFilter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    ASSERT_TRUE(waitFor([&] { return categoriesOf(rows = probe.grid(grid)).size() == 3; }, 20)) << described(rows);

    // The registers search box: Ctrl+V pastes into it, and the pasted name is searched.
    ASSERT_TRUE(focusBox(frame, search));
    EXPECT_EQ(boxText(search), "");
    putClipboardText("VERSION");
    pressWithControl(frame, 'V');
    EXPECT_TRUE(waitFor([&] { return boxText(search) == "VERSION"; }, 10)) << boxText(search);
    EXPECT_TRUE(isSelected(probe, grid, "VERSION", rows)) << described(rows);
    // The registers filter box: its own selected text copied, then cut.
    ASSERT_TRUE(focusBox(frame, filter));
    SendMessageA(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("IRQ"));
    SendMessageA(filter, EM_SETSEL, 0, 2);
    {
        const ClipboardChange copy;
        pressWithControl(frame, 'C');
        EXPECT_TRUE(waitFor([&] { return copy.text() == "IR"; }, 10)) << clipboardText();
    }
    SendMessageA(filter, EM_SETSEL, 0, -1);
    {
        const ClipboardChange cut;
        pressWithControl(frame, 'X');
        EXPECT_TRUE(waitFor([&] { return cut.text() == "IRQ" && boxText(filter).empty(); }, 10))
            << clipboardText() << " / " << boxText(filter);
    }
    kvtest::takeScreenshot(frame, "registertable/listing_keys_in_shipped_program");

    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box";
    EXPECT_TRUE(app.close());
}
