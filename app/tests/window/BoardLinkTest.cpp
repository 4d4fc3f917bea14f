// The board's link as the shipped program (AppKavrel.exe with its shipped "AppKavrel.ini", the GUI
// probe loaded after its modules) shows it, driven as a user drives it: Connection Settings opened
// and cancelled, or confirmed with nothing changed, leaves the simulator's link standing and the
// register listing reads the board; a link that the simulator closes shows as lost, whether a
// read meets the close or nobody reads (the panel within 2 s then): the listing's rows say error,
// the console names the cause, the workspace panel says disconnected and offers Connect, and
// Connect reads the board again. Screenshots under build/artifacts/appkavrel/.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "guiprobe/Grid.h"

using namespace appkavreltest;
using guiprobe::descendant;
using guiprobe::described;
using guiprobe::Rows;
using guiprobe::valueOf;
using guiprobe::worksheetsEndingWith;
using guiprobe::worksheetsTitled;

namespace {

constexpr int kListingForm = 18001;
constexpr int kCommandInput = 2010;
constexpr int kConsoleOutput = 2011;
constexpr const char* kConsoleTitle = " - Command Console";
constexpr const char* kConnected = "Connection (connected)";
constexpr const char* kDisconnected = "Connection (disconnected)";

// The listing's grid: the child of its form that is none of its boxes; null until both are there.
HWND listingGrid(HWND listing)
{
    HWND form = descendant(listing, kListingForm);
    for (HWND child = form ? GetWindow(form, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id < 18000 || id > 18011)
            return child;
    }
    return nullptr;
}

// The shipped program on the fixture board, its chip with register access by name for the
// console's register lines.
class LinkProgram : public BoardProgram {
public:
    LinkProgram() : BoardProgram(ShippedProgram{{guiProbe()}, addRegistersByName}, {{"DontShowNews", "true"}}) {}

    HWND frame() const { return mainWindow(); }

    // The simulator's "pipe connected": "1" while a client holds its data port.
    std::string pipe() { return board().query("pipe connected"); }

    std::string panelText() { return describedPanel(panel()); }

    // The chip's listing, opened from its "Registers" item, with its Control block open; null,
    // with the step that failed in `failure`, when it does not open.
    HWND openListing(Rows& rows, std::string& failure)
    {
        std::vector<HWND> listings;
        if (!clickSettledPanelItem(kChipName, "Registers", 120))
            failure = "no Registers item: " + panelText();
        else if (!waitFor([&] { return (listings = worksheetsEndingWith(frame(), " Registers")).size() == 1; }, 30))
            failure = std::to_string(listings.size()) + " listings";
        HWND grid = nullptr;
        if (failure.empty() && !waitFor([&] { return (grid = listingGrid(listings[0])) != nullptr; }, 30))
            failure = "no grid in the listing";
        const guiprobe::Probe shown = probe();
        if (failure.empty() && !guiprobe::hasRow(rows = shown.grid(grid), "CTRL") &&
            !guiprobe::openBlock(shown, grid, "Category: Control", "CTRL", rows))
            failure = "no CTRL row: " + described(rows);
        if (!failure.empty())
            kvtest::takeScreenshot(frame(), "appkavrel/NoListing");
        return failure.empty() ? grid : nullptr;
    }
    // "Read All" of the Registers popup, as its menu entry gives it; then CTRL shows the value.
    bool readAllShows(HWND grid, const std::string& value, Rows& rows, int seconds = 60)
    {
        PostMessageA(frame(), WM_COMMAND, probe().commandId("MID_REGISTER_READ_ALL"), 0);
        return waitFor([&] { return valueOf(rows = probe().grid(grid), "CTRL") == value; }, seconds);
    }

    // "Connection Settings" of the panel: its dialog, once shown.
    HWND openConnectionSettings()
    {
        if (!clickSettledPanelItem("", "Connection Settings"))
            return nullptr;
        HWND dialog = nullptr;
        waitFor([&] { return (dialog = program().window("#32770", "Connection Settings")) != nullptr; }, 60);
        return dialog;
    }
};

// The dialog's button clicked with the mouse at its centre; then the dialog is gone.
bool clickAndClose(HWND dialog, int button)
{
    HWND control = GetDlgItem(dialog, button);
    RECT rect{};
    GetClientRect(control, &rect);
    guiprobe::click(control, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 60);
}

} // namespace

TEST(AppKavrelBoardLink, ConnectionSettingsLeaveTheLinkAndALostLinkShowsAsLostUntilConnectReads)
{
    LinkProgram app;
    ASSERT_TRUE(app.frame()) << "no main frame";
    ASSERT_TRUE(app.panel()) << "no workspace panel";
    guiprobe::PanelItem item;
    ASSERT_TRUE(app.settledPanelItem(kChipName, "Console", item, 120)) << "the project did not connect: " << app.panelText();
    ASSERT_EQ("1", app.pipe());
    app.board().query("chip set 37 1234 ab cd");
    Rows rows;
    std::string failure;
    HWND grid = app.openListing(rows, failure);
    ASSERT_TRUE(grid) << failure;
    ASSERT_TRUE(app.readAllShows(grid, "0xABCD", rows)) << described(rows);

    // Connection Settings opened on the connected project and cancelled: the link stands, the
    // project stays connected, and Read All reads the board.
    HWND dialog = app.openConnectionSettings();
    ASSERT_TRUE(dialog) << "no Connection Settings dialog: " << app.program().shownWindows();
    EXPECT_EQ("1", app.pipe()) << "the dialog took the board's link";
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "appkavrel/ConnectionSettingsOnALiveLink").empty());
    ASSERT_TRUE(clickAndClose(dialog, IDCANCEL));
    EXPECT_EQ("1", app.pipe()) << "Cancel left the link closed";
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kConnected; }, 30)) << app.connectionCaption();
    app.board().query("chip set 37 1234 12 34");
    EXPECT_TRUE(app.readAllShows(grid, "0x1234", rows)) << described(rows);

    // Opened again and confirmed with nothing changed: the shell takes the same project again
    // (its worksheets close); the link stands and a new listing reads the board.
    dialog = app.openConnectionSettings();
    ASSERT_TRUE(dialog) << "no Connection Settings dialog: " << app.program().shownWindows();
    ASSERT_TRUE(clickAndClose(dialog, IDOK));
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "a message after OK: " << app.program().shownWindows();
    EXPECT_EQ("1", app.pipe()) << "OK left the link closed";
    ASSERT_TRUE(waitFor([&] { return worksheetsEndingWith(app.frame(), " Registers").empty(); }, 30));
    ASSERT_TRUE(app.settledPanelItem(kChipName, "Console", item, 60)) << app.panelText();
    EXPECT_EQ(kConnected, app.connectionCaption());
    app.board().query("chip set 37 1234 56 78");
    grid = app.openListing(rows, failure);
    ASSERT_TRUE(grid) << failure;
    EXPECT_TRUE(app.readAllShows(grid, "0x5678", rows)) << described(rows);

    // The simulator hangs up while nobody reads: the panel turns to disconnected within 2 s of
    // the close, no read having met it, and offers Connect; Connect reads the board again.
    app.board().query("pipe close");
    const DWORD hungUp = GetTickCount();
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kDisconnected; }, 10)) << app.connectionCaption();
    const DWORD turnedMs = GetTickCount() - hungUp;
    EXPECT_LT(turnedMs, 2000u) << "the panel showed the lost link " << turnedMs << " ms after the close";
    std::printf("the panel showed the link lost while idle %lu ms after the close\n", static_cast<unsigned long>(turnedMs));
    ASSERT_TRUE(app.settledPanelItem("", "Connect", item, 30)) << app.panelText();
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame(), "appkavrel/LinkClosedWhileIdle").empty());
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "a message box: " << app.program().shownWindows();
    guiprobe::click(app.panel(), item.centre);
    EXPECT_TRUE(waitFor([&] { return app.pipe() == "1"; }, 60));
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kConnected; }, 60)) << app.connectionCaption();
    app.board().query("chip set 37 1234 24 68");
    EXPECT_TRUE(app.readAllShows(grid, "0x2468", rows)) << described(rows);

    // The simulator closes the link as it answers Read All's first read, which meets it: every
    // row says error, none keeps the old value; the panel follows the lost link and offers
    // Connect, and no message box stops the user.
    app.board().query("pipe close-after 1");
    EXPECT_TRUE(app.readAllShows(grid, "error", rows)) << described(rows);
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kDisconnected; }, 30)) << app.connectionCaption();
    ASSERT_TRUE(app.settledPanelItem("", "Connect", item, 30)) << app.panelText();
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame(), "appkavrel/LinkClosedByTheBoard").empty());
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "a message box: " << app.program().shownWindows();

    // Connect: the link is made again and Read All reads the board.
    guiprobe::click(app.panel(), item.centre);
    EXPECT_TRUE(waitFor([&] { return app.pipe() == "1"; }, 60));
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kConnected; }, 60)) << app.connectionCaption();
    app.board().query("chip set 37 1234 9a bc");
    EXPECT_TRUE(app.readAllShows(grid, "0x9ABC", rows)) << described(rows);

    // The console, open while the link stands, reads the board.
    ASSERT_TRUE(app.clickSettledPanelItem(kChipName, "Console"));
    const std::string consoleTitle = std::string(kChipName) + kConsoleTitle;
    std::vector<HWND> consoles;
    ASSERT_TRUE(waitFor([&] { return (consoles = worksheetsTitled(app.frame(), consoleTitle)).size() == 1; }, 30));
    HWND input = nullptr;
    HWND output = nullptr;
    ASSERT_TRUE(waitFor([&] {
        input = descendant(consoles[0], kCommandInput);
        output = descendant(consoles[0], kConsoleOutput);
        return input && output && GetWindow(input, GW_CHILD);
    }));
    const auto typed = [&](const std::string& line) {
        const size_t before = guiprobe::textOf(output).size();
        guiprobe::type(GetWindow(input, GW_CHILD), line, true);
        std::string answer;
        waitFor([&] {
            const std::string text = guiprobe::textOf(output);
            answer = text.size() > before ? text.substr(before) : "";
            return answer.find(line + ": ") != std::string::npos || answer.find(" = 0x") != std::string::npos;
        }, 60);
        return answer;
    };
    std::string answer = typed("CTRL");
    EXPECT_NE(std::string::npos, answer.find("0x1234 = 0x9ABC")) << answer;

    // Closed again as the board answers, the console's read names the cause as the plug-in
    // gives it, not a bare code; the panel follows, and after Connect the console reads again.
    app.board().query("pipe close-after 1");
    answer = typed("CTRL");
    EXPECT_NE(std::string::npos, answer.find("CTRL: Error calling plugin function KVP_StreamRead: ")) << answer;
    EXPECT_EQ(std::string::npos, answer.find("IDispatch error")) << answer;
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kDisconnected; }, 30)) << app.connectionCaption();
    ASSERT_TRUE(app.settledPanelItem("", "Connect", item, 30)) << app.panelText();
    guiprobe::click(app.panel(), item.centre);
    EXPECT_TRUE(waitFor([&] { return app.connectionCaption() == kConnected; }, 60)) << app.connectionCaption();
    answer = typed("CTRL");
    EXPECT_NE(std::string::npos, answer.find("0x1234 = 0x9ABC")) << answer;
    EXPECT_TRUE(app.close());
}
