// AppKavrel.exe itself on the display, run from a scratch program folder (the program, its
// start-up file and the test main frame module; the libraries found through PATH in the
// build's bin folder), with data and temporary folders of its own. Its main frame logs what
// it sees (see frame/ShellFrameModule.cpp); the test drives it by posted and sent messages.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Resource.h"
#include "Screenshot.h"
#include "ProgramHarness.h"

namespace {

using namespace appkavreltest;

long count(const Lines& lines, const std::string& line)
{
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}

// The position of the first line that is the text, or -1.
long indexOf(const Lines& lines, const std::string& line)
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
}

// A top-level window of the program with the class and title.
HWND programWindow(const Program& program, const char* className, const char* title)
{
    return program.window(className, title);
}

} // namespace

TEST(AppKavrelProgram, StartsServesItsOptionsIgnoresForeignJobsAndClosesInOrder)
{
    ProgramFolders scratch({testFrame()});
    std::ofstream(scratch.temp() + "\\stale.txt") << "left by an earlier run";
    Program program(scratch);

    HWND frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = programWindow(program, nullptr, kFrameTitle)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return count(linesOf(scratch.log()), "event 2") > 0; }));
    EXPECT_FALSE(exists(scratch.temp() + "\\stale.txt")); // emptied at start
    // The document manager's key, made at the first start so that it asks nothing.
    DWORD check = 7;
    DWORD size = sizeof check;
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, "Software\\Halvex\\Halvex Kavrel 7.4\\DocKeeper",
                                          "CheckAssociationsAtStart", RRF_RT_REG_DWORD, nullptr, &check, &size));
    EXPECT_EQ(0u, check);

    // The workspace bar, made once docking was set up and after the help bar's notification,
    // stands on the left, visible.
    HWND workspace = nullptr;
    ASSERT_TRUE(waitFor([&] { return (workspace = findChildWithText(frame, "Workspace")) && IsWindowVisible(workspace); }));
    RECT frameRect{}, barRect{};
    GetWindowRect(frame, &frameRect);
    GetWindowRect(workspace, &barRect);
    EXPECT_LT(barRect.left - frameRect.left, 40);
    EXPECT_NE("", kvtest::takeScreenshot(frame, "appkavrel/main_window"));

    Lines lines = linesOf(scratch.log());
    EXPECT_LT(indexOf(lines, "notify 4DFE5678"), indexOf(lines, "addBar 4690C9D7 Workspace dock 1 share 0.50 height 300"));
    EXPECT_LE(0, indexOf(lines, "notify 0FD92545")); // the framework's start-up notification
    // The shell's menu entries without a user guide, its toolbar button for the About box.
    const unsigned about = menuCommand(lines, "&Help|&About Halvex Kavrel...");
    EXPECT_NE(0u, about);
    EXPECT_NE(0u, menuCommand(lines, "&Help|Report a Bug"));
    EXPECT_NE(0u, menuCommand(lines, "&Help|Show News"));
    EXPECT_EQ(0u, menuCommand(lines, "&Help|Co&ntents"));
    EXPECT_NE(0u, menuCommand(lines, "&File|Connection Settings..."));
    EXPECT_NE(0u, menuCommand(lines, "&View|&Workspace"));
    EXPECT_EQ(1, count(lines, "toolbar Standard|" + std::to_string(about)));
    const unsigned options = menuCommand(lines, "&Tools|&Options...");
    ASSERT_NE(0u, options);

    // Options from the Tools menu: the Application page, one box changed, OK.
    PostMessageA(frame, WM_COMMAND, options, 0);
    HWND sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (sheet = programWindow(program, "#32770", "Settings")) && SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    }));
    HWND page = nullptr;
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    ASSERT_TRUE(waitFor([&] {
        page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        return page && GetDlgItem(page, IDC_MARK_PENDING_REGISTERS);
    }));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_LOAD_LAST_PROJECT));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, IDC_DONT_SHOW_NEWS));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_MARK_PENDING_REGISTERS));
    HWND news = GetDlgItem(page, IDC_DONT_SHOW_NEWS);
    SendMessageA(news, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_DONT_SHOW_NEWS, BN_CLICKED), reinterpret_cast<LPARAM>(news));
    EXPECT_NE("", kvtest::takeScreenshot(sheet, "appkavrel/options"));
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(sheet); }));

    ASSERT_TRUE(waitFor([&] { return contentOf(scratch.settingsFile()).find("DontShowNews") != std::string::npos; }));
    const std::string settings = contentOf(scratch.settingsFile());
    for (const char* written : {"name=\"DontShowNews\" value=\"true\"", "name=\"LoadLastProject\" value=\"true\"",
                                "name=\"DontShowUpdate\" value=\"false\"", "name=\"DontShowDbUpdate\" value=\"false\"",
                                "name=\"MarkPendingRegisters\" value=\"true\""})
        EXPECT_NE(std::string::npos, settings.find(written)) << written << "\n" << settings;
    ASSERT_TRUE(waitFor([&] { return count(linesOf(scratch.log()), "event 11") == 1; }));

    // A job message from this process, with pointers that mean nothing there: ignored.
    const UINT jobMessage = RegisterWindowMessageW(L"WM_MESSAGE_THREAD_JOB_EXECUTE");
    int local = 0;
    for (LPARAM value : {LPARAM(0x12345678), reinterpret_cast<LPARAM>(&local), LPARAM(-1)})
        PostMessageA(frame, jobMessage, 0, value);
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(1, count(linesOf(scratch.log()), "event 2")); // still only the first idle's

    // Closing: every component asked in reverse load order, then shut down the same way; the
    // temporary folder emptied at exit and the counters in the shared log.
    std::ofstream(scratch.temp() + "\\late.txt") << "made while it ran";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, program.exitCode());
    lines = linesOf(scratch.log());
    const long close = indexOf(lines, "queryClose ShellFrame 1");
    ASSERT_LE(0, close);
    EXPECT_EQ((Lines{"queryClose ShellFrame 1", "queryClose AppKavrel 1", "queryClose Application 1",
                     "shutdown ShellFrame 1", "shutdown AppKavrel 1", "shutdown Application 1", "destroyed"}),
              Lines(lines.begin() + close, lines.end()));
    EXPECT_FALSE(exists(scratch.temp() + "\\late.txt"));
    const std::string shared = contentOf(scratch.sharedLog());
    EXPECT_NE(std::string::npos, shared.find("COUNT: 0 => cmn::MemoryMappedFile")) << shared;
    EXPECT_NE(std::string::npos, shared.find("COUNT: 0 => cmn::Thread")) << shared;
}

TEST(AppKavrelProgram, ARefusedStartShowsWhyAndStillEndsThroughTheShellsExit)
{
    ProgramFolders scratch({{testFrame().file, "badinit"}});
    Program program(scratch);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = programWindow(program, "#32770", nullptr)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return findChildWithText(box, "Application Error: Cannot initialize component 'badinit'"); }));
    std::ofstream(scratch.temp() + "\\late.txt") << "made while it ran";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(1u, program.exitCode());
    EXPECT_FALSE(exists(scratch.temp() + "\\late.txt"));
    EXPECT_NE(std::string::npos, contentOf(scratch.sharedLog()).find("COUNT: 0 => cmn::Thread"));
}
