// Older and foreign register files in the real program: AppKavrel.exe with the MDI shell, the
// document manager, RegisterSheet.zcm and the GUI probe on the board harness, a chip of the test's
// own in the chip database beside the board's. "Import Document..." posted to the main frame
// shows the convert dialog; a ".kvd" source typed in asks for a chip; Cancel converts nothing;
// the board's chip chosen by key converts the file (screenshot) and the CSV it wrote opens. A
// CSV of two chips the project does not have, opened through File Open, asks for their mapping:
// the in-place combo box filters as keys are typed (screenshot with its list open), one chip is
// mapped to the board's and the other's records are not imported. The combo boxes are read by
// the probe inside the program; only messages without pointers cross the process boundary.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "MappingDialogGrid.h"
#include "ProgramDialogs.h"
#include "ProgramHarness.h"
#include "Screenshot.h"
#include "guiprobe/Grid.h"

#include "cmn/testing/TempFolder.h"
#include "kcl/ScopedCoInitialize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace appkavreltest;
using namespace programdialogs;
using guiprobe::ComboItems;
using guiprobe::ListEntry;
using guiprobe::Names;
using guiprobe::Rows;
using guiprobe::described;
using guiprobe::namesOf;
using guiprobe::savedOf;

namespace {

constexpr int kSourceBox = 6008;
constexpr int kTargetBox = 6010;
constexpr int kChipList = 6012;
constexpr int kWrapperId = 999;
constexpr int kViewId = 6008;
constexpr int kGridId = 1;

using Texts = std::vector<std::string>;

const char* const kImportChip = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="DbImport" version="1" file_version="2" ckavrel_version="7">
  <object uid="chipX"><property name="ObjectType">ElectronicComponent</property><property name="Name">CHIP-X</property>
    <collection name="Registers"><object_ref uid="x-ctrl"/></collection></object>
  <object uid="x-ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x10</property><object_ref name="ParentElectronicComponent" uid="chipX"/></object>
</database>
)";

std::string joined(const Texts& texts)
{
    std::string text;
    for (const std::string& item : texts)
        text += "'" + item + "' ";
    return text;
}

// The register grids of the program's worksheets.
std::vector<HWND> registerGrids(HWND frame)
{
    std::vector<HWND> grids;
    for (HWND child : guiprobe::mdiChildren(frame))
        if (HWND grid = descendant(descendant(descendant(child, kWrapperId), kViewId), kGridId))
            grids.push_back(grid);
    return grids;
}

// The mapping dialog's grid.
HWND mapGridOf(HWND box)
{
    return mappingdialog::gridOf(box);
}

// The in-place combo box of the row with the name, opened by a click on its second cell (the
// grid opens its editor after a pause); null until it is shown with its edit (the window is
// found before its children are made).
HWND openCombo(HWND grid, const std::string& row, const guiprobe::Probe& probe)
{
    HWND combo = nullptr;
    const auto shown = [&] {
        combo = FindWindowExA(grid, nullptr, "ComboBox", nullptr);
        return combo && IsWindowVisible(combo) && FindWindowExA(combo, nullptr, "Edit", nullptr);
    };
    for (int attempt = 0; attempt < 3 && !combo; ++attempt) {
        RECT cell{};
        for (const ListEntry& entry : probe.list(grid))
            if (entry.name == row)
                cell = entry.cell;
        if (cell.bottom <= cell.top)
            return nullptr;
        const LPARAM where = MAKELPARAM(cell.left + 40, (cell.top + cell.bottom) / 2);
        PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageA(grid, WM_LBUTTONUP, 0, where);
        // Clicked again only while no editor is there: a click closes one.
        waitFor([&] { return FindWindowExA(grid, nullptr, "ComboBox", nullptr) != nullptr; }, 3);
        combo = FindWindowExA(grid, nullptr, "ComboBox", nullptr);
    }
    return combo && waitFor(shown, 10) ? combo : nullptr;
}

void pressKey(HWND window, UINT key)
{
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(window, WM_KEYDOWN, key, scan | 1);
    PostMessageA(window, WM_KEYUP, key, scan | 0xC0000001);
}

// Key presses of lower-case letters.
void typeKeys(HWND window, const std::string& text)
{
    for (const char c : text)
        pressKey(window, LOBYTE(VkKeyScanA(c)));
}

// The program with the MDI shell, the document manager, the register documents and the probe on
// the fixture board, a chip of the test's own in the chip database beside the board's.
struct ImportProgram : BoardProgram {
    ImportProgram()
        : BoardProgram({{"MdiShell.zcm", "MdiShell"}, {"DocKeeper.zcm", "DocKeeper"}, {"RegisterSheet.zcm", "RegisterSheet"},
                        guiProbe()},
                       {},
                       [](const std::string& appData) {
                           std::ofstream(appData + "\\Repository\\import.xml", std::ios::binary) << kImportChip;
                       }),
          frame(mainWindow())
    {
    }

    ComboItems combo(HWND window) const { return probe().combo(window); }
    // Not the program's temporary folder: the program empties that one when it starts.
    std::string document(const std::string& name) const { return documents.file(name); }

    cmn::testing::TempFolder documents;
    HWND frame;
};

// Keys typed into the combo box's edit as a keyboard sends them (the program's message loop
// makes the characters) until its list is the one expected; then that item selected and the edit
// ended by Enter. The list as it was at last.
Texts chooseAfterTyping(const ImportProgram& app, HWND combo, const std::string& keys, const Texts& expected,
                        const std::string& choice, const char* screenshot = nullptr)
{
    HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    typeKeys(edit, keys);
    ComboItems items;
    if (!waitFor([&] { return (items = app.combo(combo)).texts == expected; }, 10))
        return items.texts;
    if (screenshot) {
        SendMessageTimeoutA(combo, CB_SHOWDROPDOWN, TRUE, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
        waitFor([&] {
            DWORD_PTR dropped = 0;
            SendMessageTimeoutA(combo, CB_GETDROPPEDSTATE, 0, 0, SMTO_ABORTIFHUNG, 10000, &dropped);
            return dropped != 0;
        }, 10);
        // The screen as it is: raising the dialog would put it over its combo box's list.
        kvtest::takeScreenshot(nullptr, screenshot);
    }
    const auto chosen = std::find(items.texts.begin(), items.texts.end(), choice);
    SendMessageTimeoutA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen - items.texts.begin()), 0, SMTO_ABORTIFHUNG,
                        10000, nullptr);
    pressKey(edit, VK_RETURN);
    waitFor([&] { return !IsWindow(combo); }, 10);
    return items.texts;
}

} // namespace

TEST(RegisterSheetApp, ImportedAndForeignDocumentsOpenOnTheBoardsChip)
{
    ImportProgram app;
    const std::string source = app.document("old.kvd");
    std::ofstream(source, std::ios::binary) << "DUMMY 000 CTRL 1234 RW ABCD\r\nDUMMY 000 STATUS 20 RW 5A\r\n";
    const std::string target = app.document("converted.csv");
    Program& program = app.program();
    ASSERT_TRUE(app.frame) << "no main frame";
    const guiprobe::Probe probe = app.probe();
    ASSERT_TRUE(probe.present());
    const unsigned import = probe.commandId("MID_REGISTER_IMPORT_DOCUMENT");
    const unsigned open = probe.commandId("MID_FILE_OPEN");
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
    const Texts listed = {"<select chip>", "CHIP-X", kChipName};
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(chips) != FALSE && app.combo(chips).texts == listed; }, 10))
        << joined(app.combo(chips).texts);
    EXPECT_EQ(app.combo(chips).selected, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 20));
    // Cancel converts nothing and says nothing.
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(dialogsOf(program).empty());

    // The board's chip chosen: OK converts, and the CSV it wrote opens on that chip.
    dialog = showConvertDialog();
    ASSERT_TRUE(dialog);
    chips = GetDlgItem(dialog, kChipList);
    ASSERT_TRUE(waitFor([&] { return app.combo(chips).texts == listed; }, 10)) << joined(app.combo(chips).texts);
    // The sorted list ends with the board's chip: End selects it as the user's key would.
    pressKey(chips, VK_END);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }, 10))
        << joined(app.combo(chips).texts) << kvtest::takeScreenshot(dialog, "registersheet/import-document-chosen");
    // The choice takes the placeholder out of the list.
    EXPECT_EQ(app.combo(chips).texts, (Texts{"CHIP-X", kChipName}));
    EXPECT_EQ(app.combo(chips).selected, 1);
    EXPECT_FALSE(kvtest::takeScreenshot(dialog, "registersheet/import-document").empty());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    const std::string question = answerMessage(program, "Do you want to open the converted document?", "&Yes");
    EXPECT_NE(question.find(target), std::string::npos) << question;
    EXPECT_EQ(contentOf(target), "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
                                 "CTRL,,0x1234,,0xABCD\r\n"
                                 "STATUS,,0x20,,0x5A");
    std::vector<HWND> grids;
    ASSERT_TRUE(waitFor([&] { return (grids = registerGrids(app.frame)).size() == 1; }, 60));
    Rows rows;
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grids[0])) == Names{"CTRL", "STATUS"}; }, 30))
        << described(rows);
    EXPECT_EQ(savedOf(rows, "CTRL"), "0xABCD");
    EXPECT_EQ(savedOf(rows, "STATUS"), "0x5A");
    HWND imported = grids[0];

    // Two chips of another project: OLD-A mapped to the board's chip in the filtered combo box,
    // OLD-B not imported.
    const std::string foreign = app.document("foreign.csv");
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
    HWND combo = openCombo(grid, "OLD-A", probe);
    ASSERT_TRUE(combo) << "no combo box on OLD-A";
    const Texts all = {"", kChipName};
    EXPECT_TRUE(waitFor([&] { return app.combo(combo).texts == all; }, 10))
        << "only the project's chips: " << joined(app.combo(combo).texts);
    EXPECT_EQ(chooseAfterTyping(app, combo, "sim", {"Do not import", kChipName}, kChipName, "registersheet/map-chips-combo"),
              (Texts{"Do not import", kChipName}));
    combo = openCombo(grid, "OLD-B", probe);
    ASSERT_TRUE(combo) << "no combo box on OLD-B";
    EXPECT_EQ(chooseAfterTyping(app, combo, "not", {"Do not import"}, "Do not import"), Texts{"Do not import"});
    EXPECT_FALSE(kvtest::takeScreenshot(mapping, "registersheet/map-chips-program").empty());
    PostMessageA(mapping, WM_COMMAND, IDOK, 0);
    const std::string warning = answerMessage(program, "couldn't be recognized", "OK");
    EXPECT_NE(warning.find("1 registers out of 3 couldn't be recognized for the selected component."), std::string::npos)
        << warning;
    ASSERT_TRUE(waitFor([&] { return (grids = registerGrids(app.frame)).size() == 2; }, 60));
    HWND opened = grids[0] == imported ? grids[1] : grids[0];
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(opened)) == Names{"CTRL", "STATUS"}; }, 30))
        << described(rows);
    EXPECT_EQ(savedOf(rows, "CTRL"), "0x1");
    EXPECT_EQ(savedOf(rows, "STATUS"), "0x3");
}
