// AppKavrel.exe on the GUI board harness with CKavrel.exe ended under it, in a program of its
// own (the harness's chip database and server start afresh for it): the shell acts as without a
// project and keeps running.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ProgramHarness.h"
#include "Screenshot.h"

using namespace appkavreltest;

namespace {

void sendToFrame(HWND frame, const char* text)
{
    COPYDATASTRUCT data{0, static_cast<DWORD>(strlen(text)), const_cast<char*>(text)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
}

// The File menu's entries of the last rebuild logged after the mark (each rebuild logs its
// entries, then "menus rebuilt"); empty when none was.
Lines lastFileMenuAfter(const Lines& lines, size_t mark)
{
    Lines entries, last;
    for (size_t i = mark; i < lines.size(); ++i) {
        if (lines[i] == "menus rebuilt") {
            last = entries;
            entries.clear();
        } else if (lines[i].rfind("menu &File|", 0) == 0) {
            entries.push_back(lines[i].substr(0, lines[i].rfind('|')));
        }
    }
    return last;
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
    ASSERT_TRUE(waitFor([&] { return !lastFileMenuAfter(app.log(), connected).empty(); }, 30));
    EXPECT_EQ(lastFileMenuAfter(app.log(), connected),
              (Lines{"menu &File|Connection Settings...", "menu &File|Save Settings As...", "menu &File|Load Settings..."}));

    ASSERT_TRUE(killServer());
    // The shell takes in the server's end on its own thread, after the events that tell it: a
    // rebuild meanwhile can find the File menu without items, so the menus are asked again until
    // they list it.
    Lines fileMenu;
    for (int attempt = 0; attempt < 10 && fileMenu.empty() && app.program().running(); ++attempt) {
        const size_t asked = app.log().size();
        sendToFrame(frame, "menus");
        ASSERT_TRUE(waitFor([&] {
            const Lines lines = app.log();
            return std::find(lines.begin() + asked, lines.end(), "menus rebuilt") != lines.end() ||
                   !app.program().running();
        }, 60));
        fileMenu = lastFileMenuAfter(app.log(), asked);
    }
    ASSERT_TRUE(app.program().running()) << "the program ended (exit code " << app.program().exitCode() << ")";
    EXPECT_EQ(fileMenu, (Lines{"menu &File|Connection Settings...", "menu &File|Load Settings..."}));

    // The workspace panel and the idle's command updates (Cancel asks the project) as well.
    sendToFrame(frame, "panel");
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer));
    EXPECT_TRUE(app.program().running());
    EXPECT_NE("", kvtest::takeScreenshot(frame, "appkavrel/server_gone"));
    EXPECT_TRUE(app.close()) << "the program still ends with 0";
}
