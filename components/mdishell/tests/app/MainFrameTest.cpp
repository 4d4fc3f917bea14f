// The shell's main window in a real application (mdishell_app.exe on WinApp with MdiShell.zcm and
// the two test modules), driven by posted commands: the modules answer the probes with log lines,
// the test waits for them. Screenshots under build/artifacts/mdishell.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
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
    explicit Program(const char* scenario, const std::string& folder = shelltest::binFolder())
        : ShellProgram(clearedSettings(scenario), logPath(scenario), folder)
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
    // The frame's placement, layout and workbook mode that a program closed before saved; then
    // what the GUI program's first start leaves: the document manager does not check the file
    // associations at start (its sheet would take the activation from the frame).
    static const char* clearedSettings(const char* scenario)
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kSettingsKey) + "\\DocKeeper").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const DWORD off = 0;
            RegSetValueExA(key, "CheckAssociationsAtStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
            RegCloseKey(key);
        }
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

    // Two worksheets as MDI children and one in a window of its own; an unknown kind is refused
    // and leaves the worksheet unbound.
    size_t from = program.mark();
    EXPECT_EQ((Lines{"a open 1 1", "a open 2 1", "a open kind 1 1 0", "a open kind 9 0 1"}),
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

    // A worksheet moved into a new MDI child: the old window goes; another moved into a window
    // of its own.
    EXPECT_EQ((Lines{"a reopen 1 1 1", "a reopen kind 1 1 1"}), program.probe(ProbeReopenSheet, "a reopen", 2));

    EXPECT_EQ(0u, program.closeAndWait());
}

TEST(MdiShellMainFrame, WithoutPrintingTheFileMenuHasOnlyExit)
{
    Program program("noprint");
    ASSERT_NE(program.waitForFrame(), nullptr);
    EXPECT_EQ((Lines{"a file -9999 57665:10000"}), program.probe(ProbeFileMenu, "a file"));
    EXPECT_EQ(0u, program.closeAndWait());
}

namespace {

// A folder of its own for the program of one scenario, with one text file in it.
std::string scratchFolder(const char* scenario)
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string folder = std::string(base) + "mdishell-" + scenario + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::ofstream(folder + "\\dropped.txt") << "dropped\n";
    return folder;
}

HWND pageOf(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string itemText(HWND dialog, int id)
{
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The toolbars page's list item selected (the list is the manager's: the menu bar, the catalogue
// toolbars, the user toolbars); "delete reset name" enabled states.
std::string selectToolbar(HWND page, LRESULT item)
{
    HWND list = GetDlgItem(page, 43094);
    SendMessageA(list, LB_SETCURSEL, item, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(43094, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return std::to_string(IsWindowEnabled(GetDlgItem(page, 43105)) != FALSE) + " " +
           std::to_string(IsWindowEnabled(GetDlgItem(page, 43100)) != FALSE) + " " +
           std::to_string(IsWindowEnabled(GetDlgItem(page, 43102)) != FALSE);
}

// "name@x,y,w,h" of the logged places, in the logged order.
struct Place {
    std::string name;
    int x, y, w, h;
};
std::vector<Place> places(const std::string& line)
{
    std::vector<Place> found;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        const size_t at = word.find('@');
        if (at == std::string::npos)
            continue;
        Place place{word.substr(0, at), 0, 0, 0, 0};
        if (std::sscanf(word.c_str() + at + 1, "%d,%d,%d,%d", &place.x, &place.y, &place.w, &place.h) == 4)
            found.push_back(place);
    }
    return found;
}

} // namespace

TEST(MdiShellPeriphery, DropFocusStandaloneWorksheetAndCustomisation)
{
    Program program("periphery", scratchFolder("periphery"));
    HWND frame = program.waitForFrame();
    ASSERT_NE(frame, nullptr);

    // A file dragged onto the frame through OLE opens as a document of the document manager.
    size_t from = program.mark();
    const Lines dropped = program.probe(ProbeDropFile, "a drop");
    ASSERT_EQ(1u, dropped.size());
    // The target proposed a copy; the drop leaves the effect as the source offered it.
    EXPECT_EQ("a drop 3 feedback 1", dropped[0]);
    EXPECT_EQ((Lines{"t load dropped.txt"}), program.after(from, "t load"));

    // The focus leaves with the application and comes back to the edit that had it.
    program.probe(ProbeOpenSheets, "a open ", 4);
    EXPECT_EQ((Lines{"a focus away 1 0"}), program.probe(ProbeFocusAway, "a focus away"));
    program.probe(ProbeFocusBack, "a focus back");
    Lines focus;
    shelltest::waitFor([&] { return (focus = program.probe(ProbeFocusReport, "a focus edit")) == Lines{"a focus edit 1"}; }, 20);
    EXPECT_EQ((Lines{"a focus edit 1"}), focus);

    // A standalone worksheet: a top-level window that is no MDI child, with toolbars of its own
    // in rows; commands that nobody handles stay unhandled, modules' commands reach them.
    EXPECT_EQ((Lines{"a standalone 1 1 1"}), program.probe(ProbeOpenStandalone, "a standalone"));
    const Lines rows = program.probe(ProbeStandaloneRows, "a rows");
    ASSERT_EQ(1u, rows.size());
    const std::vector<Place> bars = places(rows[0]);
    int width = 0;
    ASSERT_EQ(1, std::sscanf(rows[0].c_str(), "a rows width %d", &width)) << rows[0];
    ASSERT_EQ(3u, bars.size()) << rows[0];
    int wraps = 0;
    for (size_t index = 1; index < bars.size(); ++index) {
        const Place& previous = bars[index - 1];
        const Place& bar = bars[index];
        if (previous.x + previous.w + bar.w < width - 8) {  // fits beside the previous one
            EXPECT_EQ(previous.y, bar.y) << rows[0];
            EXPECT_GE(bar.x, previous.x + previous.w) << rows[0];
        } else {
            ++wraps;
            EXPECT_GE(bar.y, previous.y + previous.h) << rows[0];
            EXPECT_LE(bar.x, 2) << rows[0];
        }
    }
    EXPECT_GE(wraps, 1) << rows[0];
    HWND standalone = FindWindowA(nullptr, "Standalone");
    ASSERT_NE(standalone, nullptr);
    settle(standalone);
    EXPECT_FALSE(kvtest::takeScreenshot(standalone, "mdishell/standalone-worksheet").empty());
    EXPECT_EQ((Lines{"a routing 0 1"}), program.probe(ProbeStandaloneRouting, "a routing"));
    PostMessageA(standalone, WM_CLOSE, 0, 0);
    EXPECT_TRUE(shelltest::waitFor([&] { return !IsWindow(standalone); }, 20));

    // The customisation sheet: the menu bar and catalogue toolbars are reset, not deleted; a
    // user toolbar the other way round; Reset All restores the catalogue's buttons only.
    // The menu bar's popups are the shell's own buttons (the maximised child's icon aside).
    const Lines menuButtons = program.probe(ProbeMenuButtons, "a menu buttons");
    ASSERT_EQ(1u, menuButtons.size());
    EXPECT_NE(std::string::npos, menuButtons[0].find(" TBMenuBtn:")) << menuButtons[0];
    EXPECT_EQ(std::string::npos, menuButtons[0].find("SECTBMenuBtn")) << menuButtons[0];
    const Lines before = program.probe(ProbeToolbarButtons, "a buttons");
    const Lines changed = program.probe(ProbeToolbarsChanged, "a changed");
    ASSERT_EQ(1u, changed.size());
    program.probe(ProbeCustomize, "a customize");
    HWND sheet = nullptr;
    shelltest::waitFor([&] { return (sheet = FindWindowA("#32770", "Customize")) && IsWindowVisible(sheet) && pageOf(sheet); }, 20);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ("Close", itemText(sheet, IDCANCEL));
    HWND page = pageOf(sheet);
    // "Menu bar", "Second", "Standard", "Other", "Mine".
    ASSERT_EQ(5, SendMessageA(GetDlgItem(page, 43094), LB_GETCOUNT, 0, 0));
    EXPECT_EQ("0 1 0", selectToolbar(page, 0));
    EXPECT_EQ("0 1 0", selectToolbar(page, 2));
    EXPECT_EQ("1 0 1", selectToolbar(page, 4));
    selectToolbar(page, 0);
    settle(sheet);
    EXPECT_FALSE(kvtest::takeScreenshot(sheet, "mdishell/customize-toolbars").empty());
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(43107, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 43107)));
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    settle(sheet);
    EXPECT_FALSE(kvtest::takeScreenshot(sheet, "mdishell/customize-commands").empty());
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(shelltest::waitFor([&] { return !IsWindow(sheet); }, 20));
    // Standard has its catalogue buttons again; Mine keeps its one.
    ASSERT_EQ(1u, before.size());
    const std::string standardBefore = before[0].substr(0, before[0].find(" Mine:"));
    EXPECT_EQ((Lines{standardBefore + " Mine:1"}), program.probe(ProbeToolbarButtons, "a buttons"));

    EXPECT_EQ(0u, program.closeAndWait());
}
