// AppKavrel.exe on the GUI board harness: the default settings file of the simulated chip is
// loaded, verified and connected at the first idle, and the program leaves the core server free
// to end when it closes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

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
