// Older and foreign register files in the real program: AppKavrel.exe with the MDI shell, the
// document manager, RegisterSheet.zcm and the probe on the board harness, a chip of the test's
// own in the chip database beside the board's. "Import Document..." posted to the main frame
// shows the convert dialog; a ".kvd" source typed in asks for a chip (screenshot); Cancel
// converts nothing. A CSV of
// two chips the project does not have, opened through File Open, asks for their mapping: the
// in-place combo box filters as keys are typed (screenshot with its list open), one chip is
// mapped to the board's and the other's records are not imported.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ProgramDialogs.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "probe/ProbeGrid.h"

#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace appkavreltest;
using namespace probegrid;
using namespace programdialogs;

namespace {

constexpr int kSourceBox = 6008;
constexpr int kTargetBox = 6010;
constexpr int kChipList = 6012;
constexpr int kWrapperId = 999;
constexpr int kViewId = 6008;
constexpr int kGridId = 1;

const char* const kImportChip = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="DbImport" version="1" file_version="2" ckavrel_version="7">
  <object uid="chipX"><property name="ObjectType">ElectronicComponent</property><property name="Name">CHIP-X</property>
    <collection name="Registers"><object_ref uid="x-ctrl"/></collection></object>
  <object uid="x-ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x10</property><object_ref name="ParentElectronicComponent" uid="chipX"/></object>
</database>
)";

unsigned probedId(const std::string& log, const char* name)
{
    HWND probe = nullptr;
    waitFor([&] { return (probe = FindWindowA("RegisterSheetProbe", nullptr)) != nullptr; }, 30);
    const char request[] = "ids";
    COPYDATASTRUCT data{0, static_cast<DWORD>(std::strlen(request)), const_cast<char*>(request)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(probe, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
    for (const std::string& line : linesOf(log))
        if (line.rfind(std::string("id ") + name + " ", 0) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1)));
    return 0;
}

long long number(HWND window, UINT message, WPARAM wParam = 0)
{
    DWORD_PTR value = 0;
    SendMessageTimeoutA(window, message, wParam, 0, SMTO_ABORTIFHUNG, 10000, &value);
    return static_cast<long long>(static_cast<LONG_PTR>(value));
}

std::string textIn(HWND window)
{
    char text[512] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
    return text;
}

// The combo box's item texts, in list order.
std::vector<std::string> itemsOf(HWND combo)
{
    std::vector<std::string> items;
    const long long count = number(combo, CB_GETCOUNT);
    for (long long i = 0; i < count; ++i) {
        // The combo boxes are Unicode windows: their texts cross the process boundary as such.
        wchar_t text[256] = {};
        SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            10000, nullptr);
        std::string narrow;
        for (const wchar_t* c = text; *c; ++c)
            narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
        items.push_back(narrow);
    }
    return items;
}

int indexOf(const std::vector<std::string>& items, const std::string& text)
{
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// The register grids of the program's worksheets.
std::vector<HWND> registerGrids(HWND frame)
{
    std::vector<HWND> grids;
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND grid = descendant(descendant(descendant(child, kWrapperId), kViewId), kGridId))
            grids.push_back(grid);
    return grids;
}

BOOL CALLBACK findMapGrid(HWND window, LPARAM found)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (GetDlgCtrlID(window) != kGridId || _stricmp(name, "Button") == 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The mapping dialog's grid has id 1, as its OK button has.
HWND mapGridOf(HWND box)
{
    HWND grid = nullptr;
    EnumChildWindows(box, findMapGrid, reinterpret_cast<LPARAM>(&grid));
    return grid;
}

// The in-place combo box of the row whose second cell holds the point, opened by a click (the
// grid opens its editor after a pause).
HWND openCombo(HWND grid, int x, int y)
{
    HWND combo = nullptr;
    for (int attempt = 0; attempt < 3 && !combo; ++attempt) {
        PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        waitFor([&] { return (combo = FindWindowExA(grid, nullptr, "ComboBox", nullptr)) != nullptr; }, 3);
    }
    return combo;
}

void type(HWND window, const std::string& text)
{
    for (const char c : text)
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// Keys typed into the combo box's edit until its list is the one expected; then that item
// chosen and the edit ended by Enter. The list as it was at last.
std::vector<std::string> chooseAfterTyping(HWND combo, const std::string& keys, const std::vector<std::string>& expected,
                                           const std::string& choice, const char* screenshot = nullptr)
{
    HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    type(edit, keys);
    std::vector<std::string> items;
    if (!waitFor([&] { return (items = itemsOf(combo)) == expected; }, 10))
        return items;
    if (screenshot) {
        SendMessageTimeoutA(combo, CB_SHOWDROPDOWN, TRUE, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
        kvtest::takeScreenshot(GetAncestor(combo, GA_ROOT), screenshot);
    }
    SendMessageTimeoutA(combo, CB_SETCURSEL, static_cast<WPARAM>(indexOf(items, choice)), 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    waitFor([&] { return !IsWindow(combo); }, 10);
    return items;
}

struct ImportProgram {
    ImportProgram()
    {
        waitForServerToLeave();
        _putenv_s("KAVREL_APPDATA_FOLDER", folders.data().c_str());
        _putenv_s("KV_REGISTERSHEET_PROBE_LOG", probeLog.c_str());
        writeChipDatabase(folders.data(), board.dataPort());
        std::ofstream(folders.data() + "\\Repository\\import.xml", std::ios::binary) << kImportChip;
        CreateDirectoryA((folders.data() + "\\KavrelApp").c_str(), nullptr);
        {
            const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
            writeSettingsFile(folders.defaultSettingsFile());
        }
        program = std::make_unique<Program>(folders);
    }
    ~ImportProgram()
    {
        if (frame) {
            PostMessageA(frame, WM_CLOSE, 0, 0);
            EXPECT_EQ(program->exitCode(), 0u);
        }
        program.reset();
        EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
    }

    ProgramFolders folders{{{"MdiShell.zcm", "MdiShell"},
                            {"DocKeeper.zcm", "DocKeeper"},
                            {"RegisterSheet.zcm", "RegisterSheet"},
                            {"registersheet_probe.zcm", "SheetProbe"}}};
    SimulatedBoard board;
    const std::string probeLog = folders.temp() + "\\probe.log";
    std::unique_ptr<Program> program;
    HWND frame = nullptr;
};

} // namespace

TEST(RegisterSheetApp, ImportDialogAndForeignChipsMappedOnOpening)
{
    ImportProgram app;
    const std::string source = app.folders.temp() + "\\old.kvd";
    std::ofstream(source, std::ios::binary) << "DUMMY 000 CTRL 1234 RW ABCD\r\nDUMMY 000 STATUS 20 RW 5A\r\n";
    const std::string target = app.folders.temp() + "\\converted.csv";
    Program& program = *app.program;
    ASSERT_TRUE(waitFor([&] { return (app.frame = program.window(nullptr, nullptr)) != nullptr; })) << "no main frame";
    const unsigned import = probedId(app.probeLog, "MID_REGISTER_IMPORT_DOCUMENT");
    const unsigned open = probedId(app.probeLog, "MID_FILE_OPEN");
    ASSERT_TRUE(import && open);

    const auto showConvertDialog = [&] {
        PostMessageA(app.frame, WM_COMMAND, MAKEWPARAM(import, 0), 0);
        HWND dialog = nullptr;
        waitFor([&] { return (dialog = program.window("#32770", "Import Register Document")) != nullptr; }, 30);
        if (dialog) {
            setText(GetDlgItem(dialog, kSourceBox), source);
            setText(GetDlgItem(dialog, kTargetBox), target);
        }
        return dialog;
    };
    HWND dialog = showConvertDialog();
    ASSERT_TRUE(dialog);
    HWND chips = GetDlgItem(dialog, kChipList);
    // A ".kvd" file needs a chip: the list offers "<select chip>" and the database's chips, and
    // OK waits for a choice.
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(chips) != FALSE; }, 10));
    EXPECT_EQ(itemsOf(chips), (std::vector<std::string>{"<select chip>", "CHIP-X", kChipName}));
    EXPECT_EQ(number(chips, CB_GETCURSEL), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "registersheet/import-document").empty());
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));
    // Cancel converts nothing and says nothing.
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(dialogsOf(program).empty());

    // Two chips of another project: OLD-A mapped to the board's chip by the filtered combo box,
    // OLD-B not imported.
    const std::string foreign = app.folders.temp() + "\\foreign.csv";
    std::ofstream(foreign, std::ios::binary) << "RegisterName,Bitfield,ChipID,Value\r\n"
                                                "CTRL,,OLD-A,0x1\r\n"
                                                "H_TOTAL,,OLD-B,0x2\r\n"
                                                "STATUS,,OLD-A,0x3";
    PostMessageA(app.frame, WM_COMMAND, MAKEWPARAM(open, 0), 0);
    ASSERT_TRUE(answerFileDialog(program, foreign));
    HWND mapping = nullptr;
    ASSERT_TRUE(waitFor([&] { return (mapping = program.window("#32770", "Map Document Chips")) != nullptr; }, 60));
    HWND grid = mapGridOf(mapping);
    ASSERT_TRUE(grid);
    // Rows of 17 pixels below a header of 19, in name order; the second column from x 200.
    HWND combo = openCombo(grid, 280, 45);
    ASSERT_TRUE(combo) << "no combo box on OLD-A";
    EXPECT_EQ(indexOf(itemsOf(combo), "CHIP-X"), -1) << "only the project's chips";
    EXPECT_EQ(chooseAfterTyping(combo, "sim", {"Do not import", kChipName}, kChipName, "registersheet/map-chips-combo"),
              (std::vector<std::string>{"Do not import", kChipName}));
    combo = openCombo(grid, 280, 62);
    ASSERT_TRUE(combo) << "no combo box on OLD-B";
    EXPECT_EQ(chooseAfterTyping(combo, "not", {"Do not import"}, "Do not import"), std::vector<std::string>{"Do not import"});
    PostMessageA(mapping, WM_COMMAND, IDOK, 0);
    const std::string warning = answerMessage(program, "couldn't be recognized", "OK");
    EXPECT_NE(warning.find("1 registers out of 3 couldn't be recognized for the selected component."), std::string::npos)
        << warning;
    std::vector<HWND> grids;
    Rows rows;
    ASSERT_TRUE(waitFor([&] { return (grids = registerGrids(app.frame)).size() == 1; }, 60));
    HWND opened = grids[0];
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = gridRows(opened, app.probeLog)) == Names{"CTRL", "STATUS"}; }, 30))
        << described(rows);
    EXPECT_EQ(savedOf(rows, "CTRL"), "0x1");
    EXPECT_EQ(savedOf(rows, "STATUS"), "0x3");
}
