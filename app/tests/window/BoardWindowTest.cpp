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
    EXPECT_TRUE(app.close()) << "the program ends with 0 and CKavrel.exe leaves after it";
}
