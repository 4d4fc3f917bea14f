// AppKavrel.exe on the GUI board harness: the default settings file of the simulated chip is
// loaded, verified and connected at the first idle, and the program leaves the core server free
// to end when it closes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;

TEST(AppKavrelOnBoard, ConnectsTheDefaultProjectAtFirstIdleAndLetsTheServerGoAtExit)
{
    BoardProgram app;
    ASSERT_TRUE(app.mainWindow());
    const Lines lines = app.log();
    // The project is stored (1) and connected (4) once, after the first idle's start event (2).
    const auto first = std::find(lines.begin(), lines.end(), "event 2");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "event 1"));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "event 4"));
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), "event 3"));
    // The chip verification asked the simulated chip through the program's connection.
    EXPECT_NE("", app.board().query("chip log 37"));
    EXPECT_NE("", kvtest::takeScreenshot(app.mainWindow(), "appkavrel/board_connected"));

    // The shell's commands from its menus, their ids as the frame logged them.
    const HWND frame = app.mainWindow();
    HWND workspace = findChildWithText(frame, "Workspace");
    ASSERT_TRUE(workspace);
    const unsigned toggle = menuCommand(lines, "&View|&Workspace");
    ASSERT_NE(0u, toggle);
    PostMessageA(frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(workspace); }, 20)) << "View > Workspace hides the bar";
    PostMessageA(frame, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(workspace) != FALSE; }, 20)) << "and shows it again";

    // Load Settings from the File menu: its file dialog, cancelled, shows nothing more and
    // keeps the project.
    const unsigned load = menuCommand(lines, "&File|Load Settings...");
    ASSERT_NE(0u, load);
    PostMessageA(frame, WM_COMMAND, load, 0);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = app.program().window("#32770", nullptr)) != nullptr; }, 20));
    EXPECT_NE("", kvtest::takeScreenshot(box, "appkavrel/load_settings_dialog"));
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }, 20));
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message after a cancelled choice";
    const Lines afterLoad = app.log();
    EXPECT_EQ(1, std::count(afterLoad.begin(), afterLoad.end(), "event 2")) << "the project stays";

    // Help > About: the About box, closed with OK.
    const unsigned about = menuCommand(lines, "&Help|&About Halvex Kavrel...");
    ASSERT_NE(0u, about);
    PostMessageA(frame, WM_COMMAND, about, 0);
    ASSERT_TRUE(waitFor([&] { return (box = app.program().window("#32770", nullptr)) != nullptr; }, 20));
    EXPECT_NE("", kvtest::takeScreenshot(box, "appkavrel/about_from_menu"));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }, 20));
    EXPECT_TRUE(app.close()) << "the program ends with 0 and CKavrel.exe leaves after it";
}

namespace {

void sendToFrame(HWND frame, const char* text)
{
    COPYDATASTRUCT data{0, static_cast<DWORD>(strlen(text)), const_cast<char*>(text)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
}

// The "menu &File|..." lines logged after the mark.
Lines fileMenuAfter(const Lines& lines, size_t mark)
{
    Lines entries;
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].rfind("menu &File|", 0) == 0)
            entries.push_back(lines[i].substr(0, lines[i].rfind('|')));
    return entries;
}

} // namespace

// The core server gone under a connected program (ended after a hang, as the harness does): the
// project the shell keeps can no longer be had, and the shell acts as without a project. Its
// menus, workspace panel and commands neither crash nor offer what needs the project.
TEST(AppKavrelOnBoard, AServerGoneUnderTheProjectLeavesTheShellAsWithoutAProject)
{
    BoardProgram app;
    ASSERT_TRUE(app.mainWindow());
    const HWND frame = app.mainWindow();
    const size_t connected = app.log().size();
    sendToFrame(frame, "menus");
    ASSERT_TRUE(waitFor([&] { return !fileMenuAfter(app.log(), connected).empty(); }, 30));
    EXPECT_EQ(fileMenuAfter(app.log(), connected),
              (Lines{"menu &File|Connection Settings...", "menu &File|Save Settings As...", "menu &File|Load Settings..."}));

    ASSERT_TRUE(killServer());
    const size_t gone = app.log().size();
    sendToFrame(frame, "menus");
    ASSERT_TRUE(waitFor([&] {
        const Lines lines = app.log();
        return std::find(lines.begin() + gone, lines.end(), "menus rebuilt") != lines.end() || !app.program().running();
    }, 60));
    ASSERT_TRUE(app.program().running()) << "the program ended (exit code " << app.program().exitCode() << ")";
    EXPECT_EQ(fileMenuAfter(app.log(), gone), (Lines{"menu &File|Connection Settings...", "menu &File|Load Settings..."}));

    // The workspace panel and the idle's command updates (Cancel asks the project) as well.
    sendToFrame(frame, "panel");
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
    EXPECT_TRUE(app.program().running());
    EXPECT_NE("", kvtest::takeScreenshot(frame, "appkavrel/server_gone"));
    EXPECT_TRUE(app.close()) << "the program still ends with 0";
}
