// The document manager in the shell's main-frame program (mdishell_app.exe with MdiShell.zcm,
// DocKeeper.zcm and the text module), driven by posted commands: documents opened through the
// File Open dialog and from the command line, a file changed on disk reloaded after its prompt,
// Save All, the active document following the worksheet activated last and File > Save saving it
// alone, the close refused by an unsaved document and then done, the window placement kept
// across two starts, the recent files kept with it; File > New creating a project and then a
// document from the New sheet's pages, the File page's Browse folder dialog; the File Associations sheet at start, a row cycled by
// clicks on its check box and written by OK.
// Screenshots under build/artifacts/dockeeper.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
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
const char* const kDocKeeperKey = "Software\\Orvane\\Shell Bench 1.0\\DocKeeper";
const std::string kClasses = "Software\\Classes\\";
constexpr UINT kFileOpen = 57601;
constexpr UINT kFileNew = 57600;
constexpr UINT kFileSave = 57603;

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

void setCheckAtStart(DWORD check)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kDocKeeperKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegSetValueExA(key, "CheckAssociationsAtStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&check), sizeof check);
    RegCloseKey(key);
}

DWORD checkAtStart()
{
    DWORD check = 7;
    DWORD size = sizeof check;
    RegGetValueA(HKEY_CURRENT_USER, kDocKeeperKey, "CheckAssociationsAtStart", RRF_RT_REG_DWORD, nullptr, &check, &size);
    return check;
}

// A string value of HKEY_CURRENT_USER; "<none>" when it cannot be read.
std::string userValue(const std::string& key, const char* name)
{
    char text[512] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "<none>";
    return text;
}

void removeAssociations()
{
    for (const char* name : {".txt", ".tprj", "ShellBench.txt", "ShellBench.tprj"})
        RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + name).c_str());
}

// The program's visible top-level window of that title.
HWND programWindow(HWND frame, const char* title)
{
    HWND found = nullptr;
    waitFor([&] {
        DWORD program = 0;
        GetWindowThreadProcessId(frame, &program);
        for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, title); window;
             window = FindWindowExA(nullptr, window, nullptr, title)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == program && IsWindowVisible(window))
                return (found = window) != nullptr;
        }
        return false;
    });
    return found;
}

HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string itemText(HWND page, int id)
{
    char text[512] = {};
    SendMessageA(GetDlgItem(page, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void setItemText(HWND page, int id, const std::string& text)
{
    SendMessageA(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The page's Browse button (24015) clicked: the folder dialog of the program that comes over the
// sheet closed with OK (or Cancel); what its edit box showed (the chosen folder's name), null
// when no such dialog came or it did not close.
std::optional<std::string> browseFolder(HWND sheet, HWND page, bool ok)
{
    DWORD program = 0;
    GetWindowThreadProcessId(sheet, &program);
    PostMessageA(GetDlgItem(page, 24015), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    HWND edit = nullptr;
    waitFor([&] {
        for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr;) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == program && window != sheet && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == sheet)
                dialog = window;
        }
        return dialog && (edit = FindWindowExA(dialog, nullptr, "Edit", nullptr)) != nullptr;
    }, 20);
    if (!edit)
        return std::nullopt;
    char shown[MAX_PATH] = {};
    SendMessageA(edit, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
    PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    if (!waitFor([&] { return !IsWindow(dialog); }, 20))
        return std::nullopt;
    return std::string(shown);
}

// OK pressed; true once the sheet is gone.
bool pressOk(HWND sheet)
{
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    return waitFor([&] { return !IsWindow(sheet); }, 30);
}

// The page's child that is none of its dialog items: the tree-list.
HWND treeList(HWND page)
{
    HWND found = nullptr;
    waitFor([&] {
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            if (id != 24009 && id != 24011 && id != 0xFFFF && id != -1 && IsWindowVisible(child))
                return (found = child) != nullptr;
        }
        return false;
    });
    return found;
}

void click(HWND window, int x, int y)
{
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Clicks down the list's left edge until the sheet's Apply button wakes: that is the first
// row's check box; the point found.
POINT findFirstCheckBox(HWND sheet, HWND list)
{
    HWND apply = GetDlgItem(sheet, 0x3021);
    for (int y = 1; y < 80; y += 2)
        for (int x = 1; x < 48; x += 3) {
            click(list, x, y);
            if (IsWindowEnabled(apply))
                return POINT{x, y};
        }
    return POINT{-1, -1};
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
    setCheckAtStart(0);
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

        // The last frame of a document closes it: opened again, the file is read again and
        // not the copy the frame showed.
        HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
        HWND second = client ? FindWindowExA(client, nullptr, nullptr, "b.txt") : nullptr;
        ASSERT_NE(second, nullptr);
        PostMessageA(second, WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return program.ask(ProbeDocuments, "t documents") == "t documents 1 a.txt:1"; }, 60))
            << program.ask(ProbeDocuments, "t documents");
        const size_t beforeReopen = program.mark();
        ASSERT_EQ("t armed open", program.ask(ProbeAnswerOpen, "t armed"));
        PostMessageA(frame, WM_COMMAND, kFileOpen, 0);
        ASSERT_TRUE(waitFor([&] { return program.ask(ProbeDocuments, "t documents") == "t documents 2 a.txt:1 b.txt:1"; }, 60))
            << program.ask(ProbeDocuments, "t documents");
        EXPECT_EQ((Lines{"t load b.txt"}), program.after(beforeReopen, "t load ")) << "a.txt was open: only b.txt is read";
        EXPECT_EQ("t answered 1", program.ask(ProbeAnswered, "t answered"));

        // Save All saves every document.
        const size_t beforeSave = program.mark();
        ASSERT_EQ("t posted save all", program.ask(ProbeSaveAll, "t posted"));
        ASSERT_TRUE(waitFor([&] { return program.after(beforeSave, "t save ").size() >= 2; }, 30));
        EXPECT_EQ((Lines{"t save a.txt", "t save b.txt"}), program.after(beforeSave, "t save "));

        // The active document is the one of the worksheet activated last: a.txt's window
        // activated, b.txt is told it is no longer the active one, a.txt that it is; File > Save
        // then saves a.txt only.
        HWND first = FindWindowExA(client, nullptr, nullptr, "a.txt");
        ASSERT_NE(first, nullptr);
        const size_t beforeActivate = program.mark();
        PostMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
        const auto activations = [&] {
            Lines found;
            for (const std::string& line : program.after(beforeActivate, "t "))
                if (line.rfind("t activate ", 0) == 0 || line.rfind("t deactivate ", 0) == 0)
                    found.push_back(line);
            return found;
        };
        EXPECT_TRUE(waitFor([&] { return activations() == Lines{"t deactivate b.txt", "t activate a.txt"}; }, 30))
            << [&] {
                   std::string listed;
                   for (const std::string& line : activations())
                       listed += "\n  " + line;
                   return listed;
               }();
        ASSERT_EQ("t modified 1", program.ask(ProbeModify, "t modified"));
        const size_t beforeSaveOne = program.mark();
        PostMessageA(frame, WM_COMMAND, kFileSave, 0);
        ASSERT_TRUE(waitFor([&] { return !program.after(beforeSaveOne, "t save ").empty(); }, 30));
        settle(frame);
        EXPECT_EQ((Lines{"t save a.txt"}), program.after(beforeSaveOne, "t save "));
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

TEST(DocKeeperMainFrame, FileNewCreatesAProjectAndADocumentAndTheAssociationsAreCheckedAtStart)
{
    // A folder of the scratch folder's that an earlier run may have left.
    const std::string folder = scratchFolder() + "\\new";
    for (const char* file : {"\\Alpha\\Alpha.tprj", "\\Alpha\\note.txt", "\\Alpha\\added.txt"})
        DeleteFileA((folder + file).c_str());
    RemoveDirectoryA((folder + "\\Alpha").c_str());
    RemoveDirectoryA(folder.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, kAppKey);
    removeAssociations();
    setCheckAtStart(0);
    {
        Program program;
        HWND frame = program.waitForFrame(kTitle);
        ASSERT_NE(frame, nullptr);

        // No project open and a project type: the sheet opens on the Project page.
        PostMessageA(frame, WM_COMMAND, kFileNew, 0);
        HWND sheet = programWindow(frame, "New");
        ASSERT_NE(sheet, nullptr);
        HWND page = currentPage(sheet);
        ASSERT_NE(GetDlgItem(page, 24016), nullptr);
        EXPECT_EQ(1, SendMessageA(GetDlgItem(page, 24016), LVM_GETITEMCOUNT, 0, 0));
        setItemText(page, 24014, folder);
        setItemText(page, 24017, "Alpha");
        ASSERT_TRUE(waitFor([&] { return itemText(page, 24014) == folder + "\\Alpha"; }, 10)) << itemText(page, 24014);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDOK)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 24000)));  // nothing to import
        settle(sheet);
        EXPECT_FALSE(kvtest::takeScreenshot(sheet, "dockeeper/new-project-page").empty());
        ASSERT_TRUE(pressOk(sheet));
        EXPECT_EQ("t project Alpha.tprj", program.ask(ProbeProject, "t project"));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\Alpha\\Alpha.tprj").c_str()));
        EXPECT_EQ(folder, userValue(kDocKeeperKey, "DefProjectLocation"));
        EXPECT_EQ("", userValue(kDocKeeperKey, "DefImportLocation"));

        // With the project open: the File page, at the project's folder, with the box to add.
        PostMessageA(frame, WM_COMMAND, kFileNew, 0);
        sheet = programWindow(frame, "New");
        ASSERT_NE(sheet, nullptr);
        page = currentPage(sheet);
        ASSERT_NE(GetDlgItem(page, 24001), nullptr);
        EXPECT_EQ(folder + "\\Alpha", itemText(page, 24018));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 24006)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDOK)));  // no name yet
        // Browse: OK in the folder dialog makes the folder it shows (its edit box names it) the
        // location, as an existing folder's path; Cancel keeps the location. (Wine's dialog does
        // not always open on the location's folder below the temporary folder: no case on that.)
        const std::optional<std::string> chosen = browseFolder(sheet, page, true);
        ASSERT_TRUE(chosen) << "no folder dialog with an edit box";
        const std::string browsed = itemText(page, 24018);
        ASSERT_FALSE(chosen->empty());
        EXPECT_EQ(browsed.size() - chosen->size() - 2, browsed.rfind("\\" + *chosen + "\\")) << browsed;
        const DWORD attributes = GetFileAttributesA(browsed.c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << browsed;
        setItemText(page, 24018, folder + "\\Alpha");
        ASSERT_TRUE(browseFolder(sheet, page, false));
        EXPECT_EQ(folder + "\\Alpha", itemText(page, 24018));
        setItemText(page, 24013, "note");
        ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE; }, 10));
        settle(sheet);
        EXPECT_FALSE(kvtest::takeScreenshot(sheet, "dockeeper/new-file-page").empty());
        ASSERT_TRUE(pressOk(sheet));
        ASSERT_TRUE(waitFor([&] { return program.ask(ProbeDocuments, "t documents") == "t documents 1 note.txt:1"; }, 30))
            << program.ask(ProbeDocuments, "t documents");
        EXPECT_EQ(folder + "\\Alpha", userValue(kDocKeeperKey, "DefFileLocation"));

        // Add To Project > New: the File page alone, its box checked.
        ASSERT_EQ("t posted add new", program.ask(ProbeAddNew, "t posted"));
        sheet = programWindow(frame, "New");
        ASSERT_NE(sheet, nullptr);
        page = currentPage(sheet);
        EXPECT_EQ(1, SendMessageA(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(page, 24006), BM_GETCHECK, 0, 0));
        setItemText(page, 24013, "added");
        const size_t beforeAdd = program.mark();
        ASSERT_TRUE(pressOk(sheet));
        ASSERT_TRUE(waitFor([&] { return !program.after(beforeAdd, "t project add").empty(); }, 30));
        EXPECT_EQ(Lines{"t project add added.txt"}, program.after(beforeAdd, "t project add"));
        ASSERT_EQ("t modified 0", program.ask(ProbeUnmodify, "t modified"));
        EXPECT_EQ(0u, program.closeAndWait());
    }

    // At start, verification on and ".txt" another program's: the File Associations sheet.
    HKEY text = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, (kClasses + ".txt").c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &text, nullptr));
    RegSetValueExA(text, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Other.Text"), 11);
    RegCloseKey(text);
    setCheckAtStart(1);
    {
        Program program;
        HWND frame = program.waitForFrame(kTitle);
        ASSERT_NE(frame, nullptr);
        HWND sheet = programWindow(frame, "Settings");
        ASSERT_NE(sheet, nullptr);
        HWND list = treeList(currentPage(sheet));
        ASSERT_NE(list, nullptr);
        settle(sheet);
        EXPECT_FALSE(kvtest::takeScreenshot(sheet, "dockeeper/file-associations-page").empty());

        // The first row (".txt"): foreign, a click makes it none, a second one own.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, 0x3021)));
        const POINT box = findFirstCheckBox(sheet, list);
        ASSERT_GE(box.x, 0);
        EXPECT_EQ("Other.Text", userValue(kClasses + ".txt", nullptr));  // nothing written yet
        click(list, box.x, box.y);
        // The verification switched off is written at once.
        SendMessageA(GetDlgItem(currentPage(sheet), 24009), BM_CLICK, 0, 0);
        EXPECT_EQ(0u, checkAtStart());
        ASSERT_TRUE(pressOk(sheet));
        EXPECT_EQ("ShellBench.txt", userValue(kClasses + ".txt", nullptr));
        EXPECT_EQ("\"" + shelltest::binFolder() + "\\mdishell_app.exe\"   -Document \"%1\" ",
                  userValue(kClasses + "ShellBench.txt\\shell\\open\\command", nullptr));
        EXPECT_EQ("<none>", userValue(kClasses + ".tprj", nullptr));
        EXPECT_EQ(0u, program.closeAndWait());
    }
    removeAssociations();
}
