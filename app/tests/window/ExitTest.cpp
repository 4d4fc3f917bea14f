// The shipped program (AppKavrel.exe with its shipped "AppKavrel.ini", the GUI probe loaded after
// its modules) ended as a user ends it, whatever is open: File > Exit (Alt+F, X) and the caption's
// close, with each kind of document File > New offers (register document, script, text) open,
// unmodified and modified (the question answered Yes, No and Cancel), and with each worksheet the
// task panel opens, connected and disconnected. Every run ends with exit code 0 and CKavrel.exe
// leaves; Cancel keeps the program and its document; Yes saves the file, No leaves it as it was.
// A crash fails the entry besides (gtest-run: Wine's "Unhandled" line). Screenshots of what was
// open before the exit under build/artifacts/appkavrel/exit/.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FixtureRegisters.h"
#include "PanelItems.h"
#include "ProgramDialogs.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "guiprobe/Grid.h"

using namespace appkavreltest;
using guiprobe::described;
using guiprobe::descendant;
using guiprobe::mdiChildren;
using guiprobe::Rows;

namespace {

constexpr const char* kConnected = "Connection (connected)";
constexpr const char* kDisconnected = "Connection (disconnected)";

// The New sheet's File page and the register document's worksheet, by their control ids.
constexpr int kFileTypes = 24001;
constexpr int kFileName = 24013;
constexpr int kFileLocation = 24018;
constexpr int kSheetWrapper = 999;
constexpr int kSheetView = 6008;
constexpr int kSheetGrid = 1;
constexpr int kEditorPane = 0xE900;  // an editor worksheet's pane (AFX_IDW_PANE_FIRST)

enum class Kind { RegisterDocument, Script, Text };
enum class Opening { FileNew, FileOpen };
enum class Exit { FileExit, CaptionClose };
enum class Answer { None, Yes, No, Cancel };

const char* nameOf(Exit exit)
{
    return exit == Exit::FileExit ? "File > Exit" : "the caption's close";
}

const char* captionOf(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return "&Yes";
    case Answer::No:
        return "&No";
    default:
        return "&Cancel";
    }
}

// The main frame's popup menu of the program, while one is shown.
HWND popupOf(const Program& program)
{
    return program.window("#32768", nullptr);
}

// A menu entry chosen with the keys a user types: Alt and the popup's letter, then the entry's.
bool chooseFromMenu(const Program& program, HWND frame, char popupKey, char entryKey)
{
    PostMessageA(frame, WM_SYSCHAR, popupKey, 1 << 29);
    HWND popup = nullptr;
    if (!waitFor([&] { return (popup = popupOf(program)) != nullptr; }, 20))
        return false;
    PostMessageA(popup, WM_CHAR, entryKey, 1);
    return waitFor([&] { return popupOf(program) == nullptr; }, 20);
}

// The shipped program on the board, connected at its first idle.
class ExitProgram : public BoardProgram {
public:
    ExitProgram() : BoardProgram(ShippedProgram{{guiProbe()}, {}}, {{"DontShowNews", "true"}}) {}

    HWND frame() const { return mainWindow(); }
    std::string file(const std::string& name) const { return folders().documents() + "\\" + name; }
    // The name of the first file in the documents folder that matches the pattern; "" for none.
    std::string madeFile(const std::string& pattern) const
    {
        WIN32_FIND_DATAA found{};
        const HANDLE search = FindFirstFileA(file(pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return "";
        FindClose(search);
        return found.cFileName;
    }

    bool connected() { return waitFor([&] { return connectionCaption() == kConnected; }, 120); }

    // The panel's item clicked once the panel is settled; a dialog of the title it brings first
    // confirmed with OK; then one worksheet more than before.
    bool openFromPanel(const std::string& group, const std::string& item, const char* dialog, std::string& failure)
    {
        const size_t before = mdiChildren(frame()).size();
        HWND asked = nullptr;
        if (!clickSettledPanelItem(group, item))
            failure = "no panel item " + group + "/" + item + ": " + describedPanel(panel());
        else if (dialog && !waitFor([&] { return (asked = program().window("#32770", dialog)) != nullptr; }, 30))
            failure = item + " opened no " + dialog + " dialog: " + program().shownWindows();
        if (asked)
            PostMessageA(asked, WM_COMMAND, IDOK, 0);
        if (failure.empty() && !waitFor([&] { return mdiChildren(frame()).size() == before + 1; }, 60))
            failure = "no worksheet after a click on " + item;
        return failure.empty();
    }

    // File > New, the kind's entry of the New sheet's File page, the name and the location
    // typed, OK; then the document's worksheet.
    bool newDocument(Kind kind, const std::string& name, std::string& failure)
    {
        const size_t before = mdiChildren(frame()).size();
        HWND sheet = nullptr;
        HWND types = nullptr;
        if (!chooseFromMenu(program(), frame(), 'f', 'n') ||
            !waitFor([&] { return (sheet = program().window("#32770", "New")) != nullptr; }, 30)) {
            failure = "File > New opened no New sheet: " + program().shownWindows();
            return false;
        }
        if (!waitFor([&] { return (types = descendant(sheet, kFileTypes)) != nullptr; }, 20)) {
            failure = "the New sheet has no File page";
            return false;
        }
        // The page lists the register document, the script and the text, in that order.
        auto item = reinterpret_cast<HTREEITEM>(SendMessageA(types, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int next = 0; item && next < static_cast<int>(kind); ++next)
            item = reinterpret_cast<HTREEITEM>(SendMessageA(types, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        if (!item) {
            failure = "the File page lists no entry " + std::to_string(static_cast<int>(kind));
            return false;
        }
        SendMessageA(types, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        guiprobe::setText(descendant(sheet, kFileLocation), folders().documents());
        guiprobe::setText(descendant(sheet, kFileName), name);
        HWND ok = GetDlgItem(sheet, IDOK);
        if (!waitFor([&] { return IsWindowEnabled(ok) != FALSE; }, 20)) {
            failure = "the New sheet's OK stays disabled";
            return false;
        }
        PostMessageA(ok, BM_CLICK, 0, 0);
        if (!waitFor([&] { return !IsWindow(sheet); }, 30))
            failure = "the New sheet stays: " + program().shownWindows();
        else if (!waitFor([&] { return mdiChildren(frame()).size() == before + 1; }, 60))
            failure = "no worksheet for the new document";
        return failure.empty();
    }

    // File > Open, the path typed into the Open dialog; then the document's worksheet.
    bool openDocument(const std::string& path, std::string& failure)
    {
        const size_t before = mdiChildren(frame()).size();
        if (!chooseFromMenu(program(), frame(), 'f', 'o') || !programdialogs::answerFileDialog(program(), path))
            failure = "File > Open took no path: " + program().shownWindows();
        else if (!waitFor([&] { return mdiChildren(frame()).size() == before + 1; }, 60))
            failure = "no worksheet for " + path;
        return failure.empty();
    }

    // The register document's grid in its worksheet; null until it is there.
    static HWND sheetGrid(HWND worksheet)
    {
        return descendant(descendant(descendant(worksheet, kSheetWrapper), kSheetView), kSheetGrid);
    }

    // A change a user makes: in a register document the CTRL row selected and deleted, in an
    // editor a line typed. Then the document knows it is modified (a register document's, as the
    // probe reads it; an editor's shows in the question its close asks).
    bool modify(Kind kind, HWND worksheet, std::string& failure)
    {
        if (kind != Kind::RegisterDocument) {
            HWND editor = nullptr;
            if (!waitFor([&] { return (editor = descendant(worksheet, kEditorPane)) != nullptr; }, 20)) {
                failure = "no editor in the worksheet";
                return false;
            }
            guiprobe::type(editor, "' typed before the exit", true);
            return true;
        }
        HWND grid = nullptr;
        Rows rows;
        if (!waitFor([&] { return (grid = sheetGrid(worksheet)) != nullptr; }, 30) ||
            !guiprobe::rowShown(probe(), grid, "CTRL", rows) || !guiprobe::selectRow(probe(), grid, "CTRL", rows)) {
            failure = "no CTRL row to select: " + described(rows);
            return false;
        }
        PostMessageA(grid, WM_KEYDOWN, VK_DELETE, 1);
        if (!waitFor([&] { return !guiprobe::hasRow(rows = probe().grid(grid), "CTRL"); }, 20))
            failure = "Delete left the CTRL row: " + described(rows);
        else if (!waitFor([&] {
                     const Lines documents = probe().documents();
                     return documents.size() == 1 && documents[0].back() == '1';
                 }, 20))
            failure = "the document is not modified";
        return failure.empty();
    }

    // The exit asked for: File > Exit from the menu, or the caption's close button (the system
    // command it sends).
    bool requestExit(Exit exit)
    {
        if (exit == Exit::FileExit)
            return chooseFromMenu(program(), frame(), 'f', 'x');
        return PostMessageA(frame(), WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
    }

    // The document's question ("Save changes to <path>?") about the file answered with the button.
    bool answerQuestion(const std::string& fileName, Answer answer)
    {
        const std::string asked = programdialogs::answerMessage(program(), fileName.c_str(), captionOf(answer));
        return asked.find("Save changes to ") != std::string::npos;
    }

    // The program ended with code 0 and CKavrel.exe left.
    ::testing::AssertionResult endedCleanly()
    {
        if (!waitFor([&] { return !program().running(); }, 60))
            return ::testing::AssertionFailure() << "the program still runs:" << program().shownWindows();
        const DWORD code = program().exitCode();
        if (code != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
            return ::testing::AssertionFailure() << "exit code " << text;
        }
        if (!serverLeft(60))
            return ::testing::AssertionFailure() << "CKavrel.exe did not leave";
        return ::testing::AssertionSuccess();
    }
};

// A register document of the board's chip, as File > Save As of one writes it.
std::string registerDocumentText()
{
    char address[16];
    std::snprintf(address, sizeof address, "0x%X", fixtureRegister("CTRL").address);
    return std::string("RegisterName,BitfieldName,RegisterAddress,Bitfield,BitSize,Value\r\nCTRL,,") + address + ",," +
           std::to_string(fixtureRegister("CTRL").bitSize) + ",\r\n";
}

// One exit asked for and what the program asks then, answered.
struct ExitStep {
    Exit exit;
    Answer answer;
};

struct DocumentCase {
    const char* name;
    Kind kind;
    Opening opening;
    bool modified;
    std::vector<ExitStep> steps;  // every step but the last keeps the program running (Cancel)
};

const DocumentCase kDocumentCases[] = {
    {"RegisterDocumentOpenedFileExit", Kind::RegisterDocument, Opening::FileOpen, false, {{Exit::FileExit, Answer::None}}},
    {"RegisterDocumentOpenedCaptionClose", Kind::RegisterDocument, Opening::FileOpen, false, {{Exit::CaptionClose, Answer::None}}},
    {"RegisterDocumentNewFileExit", Kind::RegisterDocument, Opening::FileNew, false, {{Exit::FileExit, Answer::None}}},
    {"RegisterDocumentModifiedCancelThenNo", Kind::RegisterDocument, Opening::FileOpen, true,
     {{Exit::FileExit, Answer::Cancel}, {Exit::CaptionClose, Answer::No}}},
    {"RegisterDocumentModifiedYes", Kind::RegisterDocument, Opening::FileOpen, true, {{Exit::FileExit, Answer::Yes}}},
    {"ScriptNewFileExit", Kind::Script, Opening::FileNew, false, {{Exit::FileExit, Answer::None}}},
    {"ScriptModifiedCancelThenYes", Kind::Script, Opening::FileNew, true,
     {{Exit::CaptionClose, Answer::Cancel}, {Exit::FileExit, Answer::Yes}}},
    {"ScriptModifiedNo", Kind::Script, Opening::FileNew, true, {{Exit::FileExit, Answer::No}}},
    {"TextNewCaptionClose", Kind::Text, Opening::FileNew, false, {{Exit::CaptionClose, Answer::None}}},
    {"TextModifiedCancelThenNo", Kind::Text, Opening::FileNew, true,
     {{Exit::FileExit, Answer::Cancel}, {Exit::CaptionClose, Answer::No}}},
    {"TextModifiedYes", Kind::Text, Opening::FileNew, true, {{Exit::CaptionClose, Answer::Yes}}},
};

class AppKavrelExitWithDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(AppKavrelExitWithDocument, EndsCleanlyAndTheFileIsWhatTheAnswerMakesIt)
{
    const DocumentCase& c = GetParam();
    ExitProgram app;
    ASSERT_TRUE(app.frame()) << "no main frame";
    ASSERT_TRUE(app.connected()) << "the project did not connect: " << app.connectionCaption();

    std::string name = "exit.csv";
    std::string failure;
    if (c.opening == Opening::FileOpen) {
        std::ofstream(app.file(name), std::ios::binary) << registerDocumentText();
        ASSERT_TRUE(app.openDocument(app.file(name), failure)) << failure;
    } else {
        // The file that File > New makes, with the extension of the entry's profile.
        ASSERT_TRUE(app.newDocument(c.kind, "exit", failure)) << failure;
        ASSERT_TRUE(waitFor([&] { return !(name = app.madeFile("exit.*")).empty(); }, 20)) << "File > New wrote no file";
        if (c.kind == Kind::RegisterDocument)
            EXPECT_EQ(name, "exit.csv");
    }
    const std::string path = app.file(name);
    const std::vector<HWND> worksheets = mdiChildren(app.frame());
    ASSERT_EQ(worksheets.size(), 1u);
    HWND worksheet = worksheets[0];
    if (c.kind == Kind::RegisterDocument && c.opening == Opening::FileOpen) {
        Rows rows;
        HWND grid = nullptr;
        ASSERT_TRUE(waitFor([&] { return (grid = ExitProgram::sheetGrid(worksheet)) != nullptr; }, 30));
        ASSERT_TRUE(guiprobe::rowShown(app.probe(), grid, "CTRL", rows)) << described(rows);
    }
    const std::string before = contentOf(path);
    if (c.modified) {
        ASSERT_TRUE(app.modify(c.kind, worksheet, failure)) << failure;
    }
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame(), std::string("appkavrel/exit/") + c.name).empty());

    for (size_t step = 0; step < c.steps.size(); ++step) {
        const ExitStep& s = c.steps[step];
        SCOPED_TRACE(std::string(nameOf(s.exit)) + ", answered " + (s.answer == Answer::None ? "nothing" : captionOf(s.answer)));
        ASSERT_TRUE(app.requestExit(s.exit)) << "the exit could not be asked for";
        if (s.answer != Answer::None) {
            ASSERT_TRUE(app.answerQuestion(name, s.answer)) << "no question for " << name << ":" << app.program().shownWindows();
        }
        if (s.answer == Answer::Cancel) {
            // The program keeps running with its document, asks nothing more and writes nothing.
            EXPECT_FALSE(waitFor([&] { return !app.program().running(); }, 3)) << "Cancel ended the program";
            EXPECT_TRUE(IsWindowVisible(app.frame()));
            EXPECT_EQ(mdiChildren(app.frame()), std::vector<HWND>{worksheet});
            EXPECT_FALSE(app.program().window("#32770", nullptr)) << app.program().shownWindows();
            EXPECT_EQ(contentOf(path), before);
            continue;
        }
        EXPECT_TRUE(app.endedCleanly());
    }

    const Answer last = c.steps.back().answer;
    const std::string after = contentOf(path);
    if (last == Answer::Yes && c.kind == Kind::RegisterDocument) {
        EXPECT_EQ(after.find("CTRL"), std::string::npos) << after;
        EXPECT_EQ(after.rfind("RegisterName,", 0), 0u) << after;
    } else if (last == Answer::Yes) {
        EXPECT_NE(after.find("' typed before the exit"), std::string::npos) << after;
    } else {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, AppKavrelExitWithDocument, ::testing::ValuesIn(kDocumentCases),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

struct WorksheetCase {
    const char* name;
    const char* item;    // the panel item that opens it
    bool chipItem;       // under the chip's group (else the Connection group)
    const char* dialog;  // the dialog the item asks first, confirmed with OK
    bool disconnected;   // Disconnect clicked after it opened
    Exit exit;
};

const WorksheetCase kWorksheetCases[] = {
    {"RegistersConnectedFileExit", "Registers", true, nullptr, false, Exit::FileExit},
    {"RegistersDisconnectedCaptionClose", "Registers", true, nullptr, true, Exit::CaptionClose},
    {"MemoryConnectedCaptionClose", "Memory (0x0-0x10000)", true, nullptr, false, Exit::CaptionClose},
    {"MemoryDisconnectedFileExit", "Memory (0x0-0x10000)", true, nullptr, true, Exit::FileExit},
    {"ConsoleConnectedFileExit", "Console", true, nullptr, false, Exit::FileExit},
    {"ConsoleDisconnectedCaptionClose", "Console", true, nullptr, true, Exit::CaptionClose},
    {"DumpConnectedCaptionClose", "Dump", false, "Options", false, Exit::CaptionClose},
    {"DumpDisconnectedFileExit", "Dump", false, "Options", true, Exit::FileExit},
};

class AppKavrelExitWithWorksheet : public ::testing::TestWithParam<WorksheetCase> {};

TEST_P(AppKavrelExitWithWorksheet, EndsCleanly)
{
    const WorksheetCase& c = GetParam();
    ExitProgram app;
    ASSERT_TRUE(app.frame()) << "no main frame";
    ASSERT_TRUE(app.connected()) << "the project did not connect: " << app.connectionCaption();
    std::string failure;
    ASSERT_TRUE(app.openFromPanel(c.chipItem ? kChipName : "", c.item, c.dialog, failure)) << failure;
    if (c.disconnected) {
        ASSERT_TRUE(app.clickSettledPanelItem("", "Disconnect", 30)) << describedPanel(app.panel());
        ASSERT_TRUE(waitFor([&] { return app.connectionCaption() == kDisconnected; }, 60)) << app.connectionCaption();
        EXPECT_EQ(mdiChildren(app.frame()).size(), 1u) << "Disconnect closed the worksheet";
    }
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame(), std::string("appkavrel/exit/") + c.name).empty());
    ASSERT_TRUE(app.requestExit(c.exit));
    EXPECT_TRUE(app.endedCleanly()) << nameOf(c.exit);
}

INSTANTIATE_TEST_SUITE_P(Worksheets, AppKavrelExitWithWorksheet, ::testing::ValuesIn(kWorksheetCases),
                         [](const ::testing::TestParamInfo<WorksheetCase>& info) { return std::string(info.param.name); });

} // namespace
