// The document manager in the shell's main-frame program (mdishell_app.exe with MdiShell.zcm,
// DocKeeper.zcm and the text module), driven by posted commands: documents opened through the
// File Open dialog and from the command line, a file changed on disk reloaded after its prompt,
// Save All, the close refused by an unsaved document and then done, the window placement kept
// across two starts, the recent files kept with it.
// Screenshots under build/artifacts/dockeeper.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "ShellProgram.h"
#include "TextModuleProbes.h"

using namespace DocKeeperTest;
using shelltest::Lines;
using shelltest::waitFor;

namespace {

const char* const kTitle = "Shell Bench";
const char* const kSettingsKey = "Software\\Orvane\\Shell Bench 1.0\\MDI-Settings";
const char* const kAppKey = "Software\\Orvane\\Shell Bench 1.0";
constexpr UINT kFileOpen = 57601;

std::string scratchFolder()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string folder = std::string(base) + "dockeeper-frame-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string storedWindowPos()
{
    char text[256] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "WindowPos", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "";
    return text;
}

// The program in the scratch folder, its documents' folder.
class Program : public shelltest::ShellProgram {
public:
    explicit Program(const std::string& arguments = "")
        : ShellProgram("dockeeper", scratchFolder() + "\\program.log", scratchFolder(), arguments)
    {
        EXPECT_TRUE(started);
    }
    // The first line of the probe's answer, "" when none came.
    std::string ask(UINT command, const std::string& prefix)
    {
        const Lines found = probe(command, prefix);
        return found.empty() ? "" : found.front();
    }
};

void settle(HWND frame)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
}

} // namespace

TEST(DocKeeperMainFrame, OpensDocumentsRefusesAnUnsavedCloseAndKeepsPlacementAndRecentFiles)
{
    const std::string folder = scratchFolder();
    writeFile(folder + "\\a.txt", "first");
    writeFile(folder + "\\b.txt", "second");
    writeFile(folder + "\\c.txt", "third");
    // What a program closed before saved: placement, layout, workbook mode, recent lists.
    RegDeleteTreeA(HKEY_CURRENT_USER, kAppKey);
    const RECT placed = {40, 30, 840, 630};
    {
        Program program;
        HWND frame = program.waitForFrame(kTitle);
        ASSERT_NE(frame, nullptr);

        // File Open with two files chosen in the dialog: two MDI children.
        ASSERT_EQ("t armed open", program.ask(ProbeAnswerOpen, "t armed"));
        PostMessageA(frame, WM_COMMAND, kFileOpen, 0);
        ASSERT_TRUE(waitFor([&] { return program.ask(ProbeDocuments, "t documents") == "t documents 2 a.txt:1 b.txt:1"; }, 60))
            << program.ask(ProbeDocuments, "t documents");
        EXPECT_EQ("t answered 1", program.ask(ProbeAnswered, "t answered"));
        EXPECT_EQ("t recent|&1 " + folder + "\\b.txt|&2 " + folder + "\\a.txt", program.ask(ProbeRecentFiles, "t recent"));

        // A file changed on disk: one prompt names it, and Yes loads it again.
        ASSERT_EQ("t armed yes", program.ask(ProbeAnswerYes, "t armed"));
        const size_t beforeChange = program.mark();
        writeFile(folder + "\\a.txt", "first, changed outside");
        ASSERT_TRUE(waitFor([&] { return !program.after(beforeChange, "t load a.txt").empty(); }, 60));
        EXPECT_EQ((Lines{"t prompt " + folder + "\\a.txt||This file has been modified outside of the editor. Do you want to reload it?"}),
                  program.after(beforeChange, "t prompt"));
        EXPECT_EQ("t answered 1", program.ask(ProbeAnswered, "t answered"));

        // Save All saves every document.
        const size_t beforeSave = program.mark();
        ASSERT_EQ("t posted save all", program.ask(ProbeSaveAll, "t posted"));
        ASSERT_TRUE(waitFor([&] { return program.after(beforeSave, "t save ").size() >= 2; }, 30));
        EXPECT_EQ((Lines{"t save a.txt", "t save b.txt"}), program.after(beforeSave, "t save "));
        ShowWindow(frame, SW_RESTORE);
        SetWindowPos(frame, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                     SWP_NOZORDER);
        settle(frame);
        EXPECT_FALSE(kvtest::takeScreenshot(frame, "dockeeper/main-frame-documents").empty());

        // An unsaved document refuses the close (Cancel in its save prompt): the frame stays,
        // and the worksheets are told they are active again.
        ASSERT_EQ("t modified 1", program.ask(ProbeModify, "t modified"));
        ASSERT_EQ("t armed cancel", program.ask(ProbeAnswerCancel, "t armed"));
        const size_t beforeClose = program.mark();
        PostMessageA(frame, WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return !program.after(beforeClose, "t notify CB21AA45").empty(); }, 60));
        EXPECT_EQ("t answered 1", program.ask(ProbeAnswered, "t answered"));
        EXPECT_TRUE(program.running());
        EXPECT_TRUE(IsWindow(frame));
        EXPECT_EQ("t documents 2 a.txt:1 b.txt:1", program.ask(ProbeDocuments, "t documents"));

        // Saved, it closes; the placement is kept.
        ASSERT_EQ("t modified 0", program.ask(ProbeUnmodify, "t modified"));
        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(0u, program.waitForExit());
    }
    char expected[128];
    std::snprintf(expected, sizeof expected, ",%ld,%ld,%ld,%ld", placed.left, placed.top, placed.right, placed.bottom);
    const std::string stored = storedWindowPos();
    EXPECT_EQ(0u, stored.rfind("0,1,", 0)) << stored;
    EXPECT_NE(std::string::npos, stored.find(expected)) << stored;

    // A second start, a document from the command line: where it was left, with the recent files.
    {
        Program program("-Document \"" + folder + "\\c.txt\"");
        HWND frame = program.waitForFrame(kTitle);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(waitFor([&] { return program.ask(ProbeDocuments, "t documents") == "t documents 1 c.txt:1"; }, 60));
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ASSERT_TRUE(GetWindowPlacement(frame, &placement));
        EXPECT_EQ(placed.left, placement.rcNormalPosition.left);
        EXPECT_EQ(placed.top, placement.rcNormalPosition.top);
        EXPECT_EQ(placed.right, placement.rcNormalPosition.right);
        EXPECT_EQ(placed.bottom, placement.rcNormalPosition.bottom);
        EXPECT_EQ("t recent|&1 " + folder + "\\c.txt|&2 " + folder + "\\b.txt|&3 " + folder + "\\a.txt",
                  program.ask(ProbeRecentFiles, "t recent"));
        settle(frame);
        EXPECT_FALSE(kvtest::takeScreenshot(frame, "dockeeper/main-frame-second-start").empty());
        PostMessageA(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(0u, program.waitForExit());
    }
}
