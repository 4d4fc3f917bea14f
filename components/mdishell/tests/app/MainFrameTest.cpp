// The shell's main window in a real application (mdishell_app.exe on WinApp with MdiShell.zcm and
// the two test modules), driven by posted commands: the modules answer the probes with log lines,
// the test waits for them. Screenshots under build/artifacts/mdishell.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "ShellProgram.h"
#include "ShellTestInterfaces.h"

using namespace MdiShellTest;
using Lines = std::vector<std::string>;

namespace {

const char* const kTitle = "Shell Bench";
const char* const kSettingsKey = "Software\\Orvane\\Shell Bench 1.0";
constexpr UINT kNextChild = 548;
constexpr UINT kTileHorizontally = 57651;

std::string logPath(const char* scenario)
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%smdishell-app-%lu-%s.log", base, GetCurrentProcessId(), scenario);
    return name;
}

// The program in the bin folder, from the program's default settings.
class Program : public shelltest::ShellProgram {
public:
    explicit Program(const char* scenario) : ShellProgram(clearedSettings(scenario), logPath(scenario), shelltest::binFolder())
    {
        EXPECT_TRUE(started) << scenario;
    }

    // The shown frame, once the components were told.
    HWND waitForFrame()
    {
        ShellProgram::waitForFrame(kTitle);
        shelltest::waitFor([&] { return !after(0, "a notify 7B264957").empty(); });
        return frame;
    }

private:
    // The frame's placement, layout and workbook mode that a program closed before saved.
    static const char* clearedSettings(const char* scenario)
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
        return scenario;
    }
};

// Module a's broadcasts after the mark, without the title rebuilds.
Lines broadcasts(const Program& program, size_t from)
{
    Lines kept;
    for (const std::string& line : program.after(from, "a notify "))
        if (line != "a notify B9624654")
            kept.push_back(line);
    return kept;
}

// Waits until the frame has had time to paint what the last command changed.
void settle(HWND frame)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
}

} // namespace

TEST(MdiShellMainFrame, OpensWithComponentsBarsAndWorksheetsAndAnswersTheShellsInterfaces)
{
    Program program("full");
    HWND frame = program.waitForFrame();
    ASSERT_NE(frame, nullptr);

    // Creation: the bars come while the frame is made, before it is reported made and shown.
    const Lines created = broadcasts(program, 0);
    ASSERT_GE(created.size(), 3u);
    EXPECT_EQ((Lines{"a notify 00210045", "a notify C1D2E327", "a notify 7B264957"}), Lines(created.begin(), created.begin() + 3));
    EXPECT_EQ((Lines{"b addBar 7 1", "b addBar 3 1", "b addBar 5 1", "b addBar duplicate 0"}), program.after(0, "b addBar"));
    EXPECT_EQ((Lines{"b bars 3:1 5:1 7:1 9:0 remove 9 0"}), program.probe(ProbeBars, "b bars"));

    // The shell's own menu handler, before any worksheet is open.
    program.probe(ProbeMenuHandler, "a oncmdmsg");
    const size_t start = 0;
    EXPECT_EQ((Lines{"a popups &File:0 &Edit:1 &View:2 &Tools:10000 &Window:11000 &Help:12000 past 1"}),
              program.after(start, "a popups"));
    EXPECT_EQ((Lines{"a bitmaps 57643:Edit:1 57644:Edit:1 past 1"}), program.after(start, "a bitmaps"));
    const Lines window = program.after(start, "a window");
    ASSERT_EQ(1u, window.size());
    EXPECT_EQ(0u, window[0].find("a window '' 57650:21 57651:22 -25 ")) << window[0];
    EXPECT_EQ((Lines{"a edit 57643:0 57644:1 -2 57635:3 57634:4 57637:5"}), program.after(start, "a edit"));
    EXPECT_EQ((Lines{"a toolbar Standard 1 4000:0 4001:57635 4002:57634 4003:57637 4004:0 4005:57643 4006:57644 4007:0"}),
              program.after(start, "a toolbar"));
    EXPECT_EQ((Lines{"a oncmdmsg 0"}), program.after(start, "a oncmdmsg"));
    EXPECT_EQ((Lines{"a file -9100 57607:9101 57609:9102 57606:9103 -9999 57665:10000"}), program.probe(ProbeFileMenu, "a file"));

    // Status texts: a two-line text shows its first line, none gives "Ready"; a toolbar
    // button's while it is hot; tooltips of recorded commands only.
    EXPECT_EQ((Lines{"a status |Opens a file|Options|Ready|Busy|Ready"}), program.probe(ProbeStatusText, "a status"));
    EXPECT_EQ((Lines{"a flyby |Cut|Ready"}), program.probe(ProbeFlyBy, "a flyby"));
    EXPECT_EQ((Lines{"a tooltips |Options|untouched|"}), program.probe(ProbeTooltip, "a tooltips"));

    // Two worksheets as MDI children; the other kinds are refused and leave the worksheet unbound.
    size_t from = program.mark();
    EXPECT_EQ((Lines{"a open 1 1", "a open 2 1", "a open kind 1 0 1", "a open kind 9 0 1"}),
              program.probe(ProbeOpenSheets, "a open ", 4));
    EXPECT_EQ((Lines{"a notify CAA1BC41", "a notify CB21AA45", "a notify CAA1BC41", "a notify CB21AA45"}),
              broadcasts(program, from));
    EXPECT_EQ((Lines{"a active Sheet 2"}), program.probe(ProbeActiveSheet, "a active"));
    // The active sheet's entries come first in its popup.
    const Lines relayed = program.probe(ProbeMenuHandler, "a window");
    ASSERT_EQ(1u, relayed.size());
    EXPECT_EQ(0u, relayed[0].find("a window '' " + std::to_string(0x7260) + ":50 57650:21")) << relayed[0];

    PostMessageA(frame, WM_COMMAND, kTileHorizontally, 0);
    settle(frame);
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "mdishell/main-frame-mdi").empty());

    // Command 548: the next child; one deactivation, then one activation.
    from = program.mark();
    PostMessageA(frame, WM_COMMAND, kNextChild, 0);
    EXPECT_EQ((Lines{"a active Sheet 1"}), program.probe(ProbeActiveSheet, "a active"));
    EXPECT_EQ((Lines{"a notify CAA1BC41", "a notify CB21AA45"}), broadcasts(program, from));

    // Full screen hides the visible bars in id order and shows the same again; bar 5, hidden
    // before, stays hidden.
    EXPECT_EQ((Lines{"b bar 5 visible 0"}), program.probe(ProbeHideBar5, "b bar 5"));
    from = program.mark();
    program.probe(ProbeFullScreenOn, "a fullscreen on");
    EXPECT_EQ((Lines{"b bar 3 visible 0", "b bar 7 visible 0"}), program.after(from, "b bar"));
    from = program.mark();
    program.probe(ProbeFullScreenOff, "a fullscreen off");
    EXPECT_EQ((Lines{"b bar 3 visible 1", "b bar 7 visible 1"}), program.after(from, "b bar"));

    // Workbook mode: tabs for the children.
    PostMessageA(frame, WM_COMMAND, ProbeWorkbookMode, 0);
    settle(frame);
    EXPECT_FALSE(kvtest::takeScreenshot(frame, "mdishell/main-frame-workbook").empty());

    // A worksheet moved into a new MDI child: the old window goes; the standalone kind is
    // refused and the worksheet keeps its window.
    EXPECT_EQ((Lines{"a reopen 1 1 1", "a reopen kind 1 0 1"}), program.probe(ProbeReopenSheet, "a reopen", 2));

    EXPECT_EQ(0u, program.closeAndWait());
}

TEST(MdiShellMainFrame, WithoutPrintingTheFileMenuHasOnlyExit)
{
    Program program("noprint");
    ASSERT_NE(program.waitForFrame(), nullptr);
    EXPECT_EQ((Lines{"a file -9999 57665:10000"}), program.probe(ProbeFileMenu, "a file"));
    EXPECT_EQ(0u, program.closeAndWait());
}
