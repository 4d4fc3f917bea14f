// The register documents in the real program and against the real core: AppKavrel.exe with the
// MDI shell, the document manager, RegisterSheet.zcm and the GUI probe (tools/guiprobe) on the
// GUI board harness (CKavrel.exe, the test's own boardsim.exe): a new document of the
// ".csv" template opens a worksheet laid out as the register view's form with the six default
// columns (screenshot), Group Categories by posted WM_COMMAND marks the document modified and
// Highlight Difference does not. In the test's process, over a project of CKavrel.exe with the
// fixture chip: the component choice dialog lists the project's components, with and without
// "PC", is answered by posted messages and keeps OK disabled until a name is chosen. On the
// fixture chip's registers: pasted from the clipboard into a new document, read from the board,
// a typed value written, searched, filtered and one category opened in a worksheet of its own;
// the rows as the probe reads them out of the grid. Then AppKavrel.exe as shipped with the probe:
// CSV files opened through File Open, the recent documents, the frame's commands and the
// clipboard keys on the keyboard.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "PanelItems.h"
#include "ProgramHarness.h"
#include "guiprobe/Windows.h"
#include "Screenshot.h"
#include "clipboard/ClipboardFormats.h"
#include "DialogAnswerer.h"
#include "ProgramDialogs.h"
#include "SelectComponentDlg.h"
#include "guiprobe/Grid.h"

#include "CKavrel7Pointers.h"
#include "KavrelUtil/ObjectModel.h"
#include "RegisterSheet/DocumentConverter.h"
#include "kcl/CSV.h"
#include "kcl/ScopedCoInitialize.h"

#include <ztk/win32/clipboard.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace appkavreltest;
using namespace programdialogs;
using guiprobe::GridRow;
using guiprobe::Names;
using guiprobe::Rows;
using guiprobe::click;
using guiprobe::described;
using guiprobe::focusOf;
using guiprobe::classOf;
using guiprobe::namesOf;
using guiprobe::rowNamed;
using guiprobe::savedOf;
using guiprobe::selectedOf;
using guiprobe::textOf;
using guiprobe::valueOf;

namespace {

constexpr int kWrapperId = 999;
constexpr int kViewId = 6008;
constexpr int kSearchBox = 18000;
constexpr int kFilterBox = 18002;
constexpr int kFilterLabel = 18004;
constexpr int kSearchLabel = 18005;
constexpr int kGridId = 1;
constexpr int kComponentList = 6001;

// The window's rectangle in its parent's client area.
RECT placeOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

// The fixture registers' names, in the chip's order.
std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    for (const FixtureRegister& reg : fixtureRegisters())
        names.push_back(reg.name);
    return names;
}

// The clipboard's register references, as a copy in another register grid of this chip puts them.
void putRegistersOnClipboard(const std::vector<std::string>& names)
{
    std::string xml = "<XML-Clipboard><Registers>";
    for (const std::string& name : names)
        xml += std::string("<Register Register_UID=\"") + fixtureRegister(name).uid + "\" Accessor_UID=\"" +
               kRegisterAccessorUid + "\" Chip_Name=\"" + kChipName + "\"/>";
    xml += "</Registers></XML-Clipboard>";
    ztk::win32::clipboard(KavrelCtrls::registersCopyFormatName).put(xml.c_str(), static_cast<unsigned long>(xml.size()));
}

void type(HWND window, const std::string& text)
{
    for (const char c : text)
        PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

kcl::CSV::Table csvOf(const std::string& path)
{
    kcl::CSV::Table table;
    kcl::CSV::decode(table, contentOf(path).c_str());
    return table;
}

// A column of the table by its header name; none when the table is empty or lacks it (a file
// not yet written).
std::vector<std::string> columnOf(const kcl::CSV::Table& table, const char* name)
{
    std::vector<std::string> values;
    try {
        kcl::CSV::getColumn(table, name, values);
    } catch (...) {
        values.clear();
    }
    return values;
}

// AppKavrel.exe with the MDI shell, the document manager, the register documents and the probe
// on the fixture board; the project connects at the first idle. A document left modified is not
// saved when the program closes.
class SheetProgram : public BoardProgram {
public:
    SheetProgram()
        : BoardProgram({{"MdiShell.zcm", "MdiShell"}, {"DocKeeper.zcm", "DocKeeper"}, {"RegisterSheet.zcm", "RegisterSheet"},
                        guiProbe()}),
          frame(mainWindow()), client(frame ? FindWindowExA(frame, nullptr, "MDIClient", nullptr) : nullptr)
    {
        closeAnswering("&No");
    }

    bool findFrame() const { return frame && client; }
    unsigned id(const char* name) const { return probe().commandId(name); }
    Lines documents() const { return probe().documents(); }
    Rows rows(HWND grid) const { return probe().grid(grid); }
    // A new document of the ".csv" template opened, as the New sheet would do it.
    bool newDocument() const { return probe().newDocument(); }
    // A new document's worksheet, the only register worksheet; null when none opened.
    HWND openNewWorksheet() const
    {
        if (!newDocument() || !waitFor([&] { return registerWorksheets().size() == 1; }))
            return nullptr;
        return registerWorksheets().front();
    }
    // The fixture chip's registers pasted into the worksheet (its wrapper and grid) from the
    // clipboard, as a copy in another grid of this chip leaves them; true once the grid shows every
    // one in the chip's order.
    bool pasteFixtureRegisters(HWND wrapper, HWND grid, Rows& rows) const
    {
        putRegistersOnClipboard(fixtureNames());
        PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(ID_EDIT_PASTE, 0), 0);
        return waitFor([&] { return namesOf(rows = this->rows(grid)) == fixtureNames(); }, 30);
    }

    // A worksheet's grid; null until the frame has made its view and grid.
    static HWND gridOf(HWND worksheet)
    {
        return descendant(descendant(descendant(worksheet, kWrapperId), kViewId), kGridId);
    }

    // The worksheets whose grids are there.
    std::vector<HWND> registerWorksheets() const
    {
        std::vector<HWND> found;
        for (HWND child : guiprobe::mdiChildren(frame))
            if (gridOf(child))
                found.push_back(child);
        return found;
    }

    HWND frame;
    HWND client;
};

} // namespace

TEST(RegisterSheetApp, NewDocumentOpensTheRegisterWorksheetAndTakesTheFrameCommands)
{
    SheetProgram app;
    ASSERT_TRUE(app.findFrame()) << "no main frame";
    const unsigned group = app.id("MID_REGISTER_GROUP_CATEGORIES");
    const unsigned highlight = app.id("MID_HIGHLIGHT_DIFFERENCE");
    ASSERT_TRUE(group && highlight);
    EXPECT_NE(app.id("MID_REGISTER_IMPORT_DOCUMENT"), 0u);
    EXPECT_NE(app.id("MID_REGISTER_EXPORT_DOCUMENT"), 0u);

    HWND worksheet = app.openNewWorksheet();
    ASSERT_TRUE(worksheet) << app.program().shownWindows();
    HWND wrapper = descendant(worksheet, kWrapperId);
    HWND view = descendant(wrapper, kViewId);
    ASSERT_TRUE(wrapper && view);
    EXPECT_EQ(GetParent(view), wrapper);
    HWND search = descendant(view, kSearchBox);
    HWND filter = descendant(view, kFilterBox);
    HWND grid = descendant(view, kGridId);
    ASSERT_TRUE(search && filter && grid);
    EXPECT_EQ(textOf(descendant(view, kSearchLabel)), "Search:");
    EXPECT_EQ(textOf(descendant(view, kFilterLabel)), "Filter:");

    // Maximised, so that the picture shows all six columns. The strip above the grid, the grid
    // below it over the whole width, once the view has laid itself out at its new size.
    guiprobe::maximiseWorksheet(app.frame, worksheet);
    ASSERT_TRUE(waitFor([&] {
        RECT area{};
        GetClientRect(app.client, &area);
        RECT shown{};
        GetClientRect(view, &shown);
        const RECT place = placeOf(grid);
        return place.top > 14 && shown.right >= area.right - 8 && place.right == shown.right &&
               place.bottom == shown.bottom;
    }, 20));
    const RECT searchPlace = placeOf(search);
    const RECT filterPlace = placeOf(filter);
    const RECT gridPlace = placeOf(grid);
    EXPECT_EQ(searchPlace.left, 58);
    EXPECT_EQ(searchPlace.top, 4);
    EXPECT_EQ(searchPlace.right - searchPlace.left, 130);
    EXPECT_EQ(filterPlace.left, 254);
    EXPECT_EQ(filterPlace.right - filterPlace.left, 130);
    const int textHeight = (searchPlace.bottom - searchPlace.top) - 6;
    EXPECT_EQ(gridPlace.top, textHeight + 14);
    RECT viewClient{};
    GetClientRect(view, &viewClient);
    EXPECT_EQ(gridPlace.left, 0);
    EXPECT_EQ(gridPlace.right, viewClient.right);
    EXPECT_EQ(gridPlace.bottom, viewClient.bottom);
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame, "registersheet/new-document").empty());

    Lines documents = app.documents();
    ASSERT_EQ(documents.size(), 1u) << joined(documents);
    EXPECT_EQ(documents[0], "document |0");

    // Highlight Difference leaves the document as it is; Group Categories marks it modified.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(highlight, 0), 0);
    EXPECT_TRUE(waitFor([&] { return app.documents() == Lines{"document |0"}; }, 10));
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    EXPECT_TRUE(waitFor([&] { return app.documents() == Lines{"document |1"}; }, 20)) << joined(app.documents());
}

// The component choice over a project of CKavrel.exe: the PC and the fixture chip.
TEST(RegisterSheetCore, ComponentChoiceListsTheProjectsComponentsAndAnswersByPostedMessages)
{
    cmn::testing::TempFolder data;
    waitForServerToLeave();
    _putenv_s("KAVREL_APPDATA_FOLDER", data.path().c_str());
    writeChipDatabase(data.path(), 5000);
    {
        const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
        IKV_ProjectPtr project;
        {
            const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
            ASSERT_TRUE(repository);
            ASSERT_HRESULT_SUCCEEDED(repository->CreateProject(&project));
            const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
            ASSERT_TRUE(database);
            IKV_DatabaseObjectPtr chip;
            ASSERT_HRESULT_SUCCEEDED(database->GetObject(_bstr_t(kChipUid), &chip));
            IKV_ElectronicComponentPtr component;
            ASSERT_HRESULT_SUCCEEDED(project->CreateElectronicComponent(chip, &component));
        }

        struct Case {
            bool includePC;
            UINT button;
            std::vector<std::string> listed;
            const char* chosen;
        };
        const Case cases[] = {{true, IDOK, {kChipName, "PC"}, kChipName},
                              {false, IDOK, {kChipName}, kChipName},
                              {true, IDCANCEL, {kChipName, "PC"}, ""}};
        for (const Case& item : cases) {
            std::vector<std::string> listed;
            bool disabledAtFirst = false;
            bool enabledAfterChoice = false;
            std::string title;
            RegisterDocument::SelectComponentDlg dialog(project, item.includePC);
            {
                kvtest::DialogAnswerer answer(item.button, [&](HWND box) {
                    title = textOf(box);
                    HWND list = GetDlgItem(box, kComponentList);
                    HWND ok = GetDlgItem(box, IDOK);
                    disabledAtFirst = !IsWindowEnabled(ok);
                    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
                    for (int i = 0; i < count; ++i) {
                        char text[128] = {};
                        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                        listed.push_back(text);
                    }
                    const auto chip = std::find(listed.begin(), listed.end(), kChipName);
                    SendMessageA(list, LB_SETCURSEL, chip - listed.begin(), 0);
                    SendMessageA(box, WM_COMMAND, MAKEWPARAM(kComponentList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                    enabledAfterChoice = IsWindowEnabled(ok) != FALSE;
                    if (item.includePC && item.button == IDOK)
                        kvtest::takeScreenshot(box, "registersheet/select-component");
                });
                const INT_PTR result = dialog.DoModal();
                EXPECT_EQ(result, static_cast<INT_PTR>(item.button));
                EXPECT_TRUE(answer.answered());
            }
            EXPECT_EQ(title, "Select Electronic Component");
            EXPECT_EQ(listed, item.listed);
            EXPECT_TRUE(disabledAtFirst);
            EXPECT_TRUE(enabledAfterChoice);
            EXPECT_EQ(std::string(static_cast<const char*>(dialog.chosenName())), item.chosen);
        }
        project = nullptr;
    }
    EXPECT_TRUE(serverLeft(60)) << "CKavrel.exe did not leave";
}

// Every register of the chip pasted into a new document, read, one written, searched, filtered,
// then grouped and STATUS opened in a worksheet of its category.
TEST(RegisterSheetApp, PastedRegistersShowTheBoardsValuesAndTakeTypedValuesSearchFilterAndCategories)
{
    SheetProgram app;
    // The board's register file: each 16-bit register reads its byte and the next.
    app.board().query("chip set 37 1234 ab cd");
    app.board().query("chip set 37 20 00 5a");
    app.board().query("chip set 37 100 08 98");
    app.board().query("chip set 37 26 07 04");
    ASSERT_TRUE(app.findFrame()) << "no main frame";
    const unsigned readAll = app.id("MID_REGISTER_READ_ALL");
    const unsigned group = app.id("MID_REGISTER_GROUP_CATEGORIES");
    const unsigned byCategory = app.id("MID_SHOW_REGISTERS_IN_CATEGORY");
    ASSERT_TRUE(readAll && group && byCategory);
    // The first idle connects the project: the chip's link is up.
    ASSERT_TRUE(waitFor([&] { return app.board().query("pipe connected") == "1"; }));

    HWND worksheet = app.openNewWorksheet();
    ASSERT_TRUE(worksheet) << app.program().shownWindows();
    guiprobe::maximiseWorksheet(app.frame, worksheet);
    HWND wrapper = descendant(worksheet, kWrapperId);
    HWND view = descendant(wrapper, kViewId);
    HWND grid = descendant(view, kGridId);
    HWND search = descendant(view, kSearchBox);
    HWND filter = descendant(view, kFilterBox);
    ASSERT_TRUE(wrapper && view && grid && search && filter);

    // Paste: every register, in the clipboard's order, not read yet.
    Rows rows;
    ASSERT_TRUE(app.pasteFixtureRegisters(wrapper, grid, rows)) << described(rows);
    EXPECT_EQ(valueOf(rows, "CTRL"), "");

    // Read All: each row shows what the board holds, 8-bit registers their low byte.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(readAll, 0), 0);
    EXPECT_TRUE(waitFor([&] {
        rows = app.rows(grid);
        return valueOf(rows, "CTRL") == "0xABCD" && valueOf(rows, "STATUS") == "0x5A" &&
               valueOf(rows, "H_TOTAL") == "0x898" && valueOf(rows, "VERSION") == "0x704" &&
               valueOf(rows, "H_SYNC") == "0x0";
    }, 60)) << described(rows);

    // A value typed into IRQ_MASK's Value cell, ended by Enter: written, then read back.
    rows = app.rows(grid);
    ASSERT_EQ(rowNamed(rows, "IRQ_MASK").name, "IRQ_MASK");
    ASSERT_TRUE(guiprobe::selectRow(app.probe(), grid, "IRQ_MASK", rows)) << described(rows);
    type(grid, "7");
    HWND editor = nullptr;
    ASSERT_TRUE(waitFor([&] {
        editor = focusOf(app.frame);
        return editor && classOf(editor) == "RichEdit50W";
    }, 20)) << "no value editor; focus on " << classOf(focusOf(app.frame));
    type(editor, "fe");
    PostMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(waitFor([&] { return app.board().query("chip get 37 24 2") == "07 fe"; }, 30))
        << app.board().query("chip get 37 24 2");
    EXPECT_TRUE(waitFor([&] { return valueOf(app.rows(grid), "IRQ_MASK") == "0x7FE"; }, 30)) << described(app.rows(grid));
    EXPECT_EQ(app.board().query("chip get 37 22 2"), "00 00") << "only IRQ_MASK is written";
    EXPECT_EQ(app.documents(), Lines{"document |1"});
    EXPECT_FALSE(kvtest::takeScreenshot(app.frame, "registersheet/document-on-board").empty());

    // Search: once typing pauses, the first register whose text begins with it is selected.
    type(search, "STA");
    EXPECT_TRUE(waitFor([&] { return selectedOf(rows = app.rows(grid)) == std::vector<std::string>{"STATUS"}; }, 20))
        << described(rows);

    // Filter: only the rows that contain the text, all of them again once it is cleared.
    type(filter, "irq");
    EXPECT_TRUE(waitFor([&] {
        return namesOf(rows = app.rows(grid)) == std::vector<std::string>{"IRQ_FLAGS", "IRQ_MASK"};
    }, 20)) << described(rows);
    kvtest::takeScreenshot(app.frame, "registersheet/filtered-on-board");
    type(filter, "\b\b\b");
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = app.rows(grid)) == fixtureNames(); }, 20)) << described(rows);

    // Grouped by category (each group opened, the rows new and not read); STATUS found by the
    // search and opened in a worksheet of its own: a new document named after its category with
    // that register, shown without a group row as the only category, read from the board.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        rows = app.rows(grid);
        const auto found = std::find_if(rows.begin(), rows.end(), [](const GridRow& row) { return row.name == "Category: Status"; });
        return found != rows.end() && found + 1 != rows.end() && (found + 1)->depth == 1;
    }, 20)) << described(rows);
    EXPECT_EQ(valueOf(rows, "STATUS"), "");
    type(search, "TUS");
    ASSERT_TRUE(waitFor([&] { return selectedOf(rows = app.rows(grid)) == Names{"STATUS"}; }, 20)) << described(rows);
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(byCategory, 0), 0);
    std::vector<HWND> worksheets;
    ASSERT_TRUE(waitFor([&] { return (worksheets = app.registerWorksheets()).size() == 2; }, 30));
    HWND second = worksheets[0] == worksheet ? worksheets[1] : worksheets[0];
    HWND secondWrapper = descendant(second, kWrapperId);
    HWND secondGrid = SheetProgram::gridOf(second);
    ASSERT_TRUE(secondGrid);
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = app.rows(secondGrid)) == Names{"STATUS"}; }, 20)) << described(rows);
    PostMessageA(secondWrapper, WM_COMMAND, MAKEWPARAM(readAll, 0), 0);
    EXPECT_TRUE(waitFor([&] { return valueOf(rows = app.rows(secondGrid), "STATUS") == "0x5A"; }, 30)) << described(rows);
    char title[256] = {};
    GetWindowTextA(second, title, sizeof title);
    EXPECT_NE(std::string(title).find("Status Registers"), std::string::npos) << title;
    kvtest::takeScreenshot(app.frame, "registersheet/category-on-board");

    // The category's worksheet closed on its own, its changes not saved.
    PostMessageA(second, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] {
        if (HWND box = app.program().window("#32770", nullptr))
            if (HWND no = findChildWithText(box, "&No"))
                PostMessageA(no, BM_CLICK, 0, 0);
        return app.registerWorksheets().size() == 1;
    }, 30));
    // Opened again and left open: the program's close takes it with the rest and ends.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(byCategory, 0), 0);
    EXPECT_TRUE(waitFor([&] { return app.registerWorksheets().size() == 2; }, 30));
}

// The chip's registers pasted, read from the board and kept as saved values, then saved by
// posted commands: the document stays modified until the file is written with the board's
// values. Exported as .Kavrel,
// the file is the converter's own output. Changed and closed without saving, the file opened
// through File Open is read again: the registers and saved values of the file.
TEST(RegisterSheetApp, SavedDocumentHoldsTheBoardsValuesExportsAndOpensAgain)
{
    SheetProgram app;
    app.board().query("chip set 37 1234 ab cd");
    app.board().query("chip set 37 20 00 5a");
    app.board().query("chip set 37 100 08 98");
    ASSERT_TRUE(app.findFrame()) << "no main frame";
    const unsigned readAll = app.id("MID_REGISTER_READ_ALL");
    const unsigned saveAll = app.id("MID_REGISTER_SAVE_ALL");
    const unsigned saveAs = app.id("MID_FILE_SAVE_AS");
    const unsigned open = app.id("MID_FILE_OPEN");
    const unsigned exportDocument = app.id("MID_REGISTER_EXPORT_DOCUMENT");
    const unsigned group = app.id("MID_REGISTER_GROUP_CATEGORIES");
    ASSERT_TRUE(readAll && saveAll && saveAs && open && exportDocument && group);
    ASSERT_TRUE(waitFor([&] { return app.board().query("pipe connected") == "1"; }));

    HWND worksheet = app.openNewWorksheet();
    ASSERT_TRUE(worksheet) << app.program().shownWindows();
    HWND wrapper = descendant(worksheet, kWrapperId);
    HWND grid = descendant(descendant(wrapper, kViewId), kGridId);
    ASSERT_TRUE(grid);
    Rows rows;
    ASSERT_TRUE(app.pasteFixtureRegisters(wrapper, grid, rows)) << described(rows);
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(readAll, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        rows = app.rows(grid);
        return valueOf(rows, "CTRL") == "0xABCD" && valueOf(rows, "STATUS") == "0x5A" && valueOf(rows, "H_TOTAL") == "0x898";
    }, 60)) << described(rows);
    // Save All: each value read becomes the register's saved value, which the file keeps.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(saveAll, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        rows = app.rows(grid);
        return std::all_of(rows.begin(), rows.end(), [](const GridRow& row) { return !row.saved.empty() && row.saved == row.value; });
    }, 20)) << described(rows);
    const Rows read = rows;
    ASSERT_EQ(app.documents(), Lines{"document |1"});

    // Save As: still modified while the dialog is up, saved and no more modified once answered.
    const std::string path = app.folders().temp() + "\\board.csv";
    PostMessageA(app.frame, WM_COMMAND, MAKEWPARAM(saveAs, 0), 0);
    ASSERT_TRUE(waitFor([&] { return fileNameBox(app.program(), nullptr) != nullptr; }, 30));
    EXPECT_EQ(app.documents(), Lines{"document |1"});
    EXPECT_FALSE(exists(path));
    ASSERT_TRUE(answerFileDialog(app.program(), path));
    ASSERT_TRUE(waitFor([&] {
        const Lines documents = app.documents();
        return documents.size() == 1 && documents[0].size() > 2 && documents[0].substr(documents[0].size() - 2) == "|0";
    }, 30)) << joined(app.documents());
    EXPECT_NE(lowered(app.documents()[0]).find("board.csv"), std::string::npos) << app.documents()[0];
    const kcl::CSV::Table saved = csvOf(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0], (kcl::CSV::Record{"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "BitSize", "Value"}));
    EXPECT_EQ(columnOf(saved, "RegisterName"), fixtureNames());
    std::vector<std::string> values;
    for (const GridRow& row : read)
        values.push_back(row.value);
    EXPECT_EQ(columnOf(saved, "Value"), values);

    // Export Document... as .Kavrel: the converter's writer given the same registers and values.
    const std::string exported = app.folders().temp() + "\\board";
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(exportDocument, 0), 0);
    ASSERT_TRUE(answerFileDialog(app.program(), exported, 2));
    const std::string done = answerMessage(app.program(), "has been converted", "OK");
    // The file dialog gives the type's extension as its pattern has it, in any case.
    EXPECT_NE(lowered(done).find("board.kavrel'"), std::string::npos) << done;
    {
        const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
        const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
        ASSERT_TRUE(database);
        ::RegisterSheet::DocumentConverter::EntryList entries;
        for (const GridRow& row : read) {
            ::RegisterSheet::DocumentConverter::EntryPtr entry(new ::RegisterSheet::DocumentConverter::Entry);
            const std::string uid = fixtureRegister(row.name).uid;
            ASSERT_HRESULT_SUCCEEDED(database->GetObject(_bstr_t(uid.c_str()), &entry->object));
            entry->value = row.saved;
            entries.push_back(entry);
        }
        const std::string expected = app.folders().temp() + "\\expected.Kavrel";
        ::RegisterSheet::DocumentConverter::writeXml5(expected, entries);
        EXPECT_EQ(contentOf(exported + ".Kavrel"), contentOf(expected));
    }

    // Grouped (modified), closed without saving: the document goes with its worksheet.
    PostMessageA(wrapper, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    ASSERT_TRUE(waitFor([&] { return app.documents().size() == 1 && app.documents()[0].back() == '1'; }, 20));
    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    EXPECT_NE(answerMessage(app.program(), "board.csv", "&No"), "");
    ASSERT_TRUE(waitFor([&] { return app.registerWorksheets().empty(); }, 30));
    EXPECT_TRUE(waitFor([&] { return app.documents().empty(); }, 10)) << joined(app.documents());

    // File Open reads the file: every register ungrouped, its saved value the board's.
    PostMessageA(app.frame, WM_COMMAND, MAKEWPARAM(open, 0), 0);
    ASSERT_TRUE(answerFileDialog(app.program(), path));
    std::vector<HWND> worksheets;
    ASSERT_TRUE(waitFor([&] { return (worksheets = app.registerWorksheets()).size() == 1; }, 60));
    HWND reopened = SheetProgram::gridOf(worksheets[0]);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(waitFor([&] { return namesOf(rows = app.rows(reopened)) == fixtureNames(); }, 30)) << described(rows);
    for (const GridRow& row : read)
        EXPECT_EQ(savedOf(rows, row.name), row.saved) << row.name;
    EXPECT_EQ(valueOf(rows, "CTRL"), "");
    ASSERT_EQ(app.documents().size(), 1u);
    EXPECT_EQ(app.documents()[0].back(), '0');
    kvtest::takeScreenshot(app.frame, "registersheet/opened-from-file");
}

namespace {

// The recent documents as the shell keeps them for the workspace panel ("RecentDocuments" of the
// program's settings file), front first.
std::vector<std::string> recentDocuments(const ProgramFolders& folders)
{
    const std::string settings = contentOf(folders.settingsFile());
    const std::string key = "name=\"RecentDocuments\" value=\"";
    const size_t begin = settings.find(key);
    if (begin == std::string::npos)
        return {};
    const size_t start = begin + key.size();
    std::vector<std::string> paths;
    std::stringstream list(settings.substr(start, settings.find('"', start) - start));
    for (std::string path; std::getline(list, path, '|');)
        paths.push_back(path);
    return paths;
}

// The clipboard's text and the register references of the registers' format, as the program left them
// (after a key that copies, read once its guiprobe::ClipboardChange is seen).
using guiprobe::clipboardText;

std::string clipboardRegisters()
{
    try {
        ztk::win32::clipboard clipboard(KavrelCtrls::registersCopyFormatName);
        return clipboard.is_data_available() ? std::string(clipboard.get()) : std::string();
    } catch (...) {
        return {};
    }
}

// Text and registers on the clipboard at once, as a copy elsewhere may leave them.
void putTextAndRegisters(const std::string& text, const std::vector<std::string>& names)
{
    putRegistersOnClipboard(names);
    guiprobe::putClipboardText(text, true);
}

// The screen's colour at the middle of the row, just right of its name's text.
COLORREF rowColour(HWND grid, const GridRow& row)
{
    POINT at{row.cell.right + 6, (row.cell.top + row.cell.bottom) / 2};
    ClientToScreen(grid, &at);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

constexpr COLORREF kDifferenceBack = 0xCDFAFF;

// The names of a list view of the program.
std::vector<std::string> listNames(HWND list)
{
    const guiprobe::RemoteList remote(list);
    std::vector<std::string> names;
    for (int row = 0; remote.ready() && row < remote.count(); ++row)
        names.push_back(remote.text(row));
    return names;
}

// The help pages the help bar wrote into the program's temporary folder, by their titles.
std::vector<std::string> helpPageTitles(const std::string& folder)
{
    std::vector<std::string> titles;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\*.html").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return titles;
    do {
        const std::string page = contentOf(folder + "\\" + found.cFileName);
        const size_t begin = page.find("<title>");
        const size_t end = page.find("</title>");
        if (begin != std::string::npos && end != std::string::npos && end > begin)
            titles.push_back(page.substr(begin + 7, end - begin - 7));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return titles;
}

} // namespace

// AppKavrel.exe as shipped, on the fixture board: a CSV of three of the chip's registers opened
// through File Open goes to the front of the workspace panel's recent documents, one that fails
// to load does not. In the opened document: a register whose read value differs from the file's saved one
// highlighted, and not once Highlight Difference is off; Register Dump's file under its header;
// "Arrange Columns..." before and after a paste; the help page of the selected register; Ctrl+C,
// X and V in the grid and in the Filter box, pressed on the keyboard; Show Registers In Category
// ungrouped and grouped; File Save and Save As (the files, the recent documents, no question
// about the program's own write); the frame's menu commands reach the active document.
TEST(RegisterSheetShipped, OpenedDocumentKeepsRecentDocumentsHighlightsDumpsAndTakesTheClipboardKeys)
{
    BoardProgram app(ShippedProgram{{guiProbe()}}, {{"DontShowNews", "true"}});
    ASSERT_TRUE(app.mainWindow()) << "no main frame";
    HWND frame = app.mainWindow();
    const guiprobe::Probe probe = app.probe();
    app.board().query("chip set 37 1234 ab cd");
    app.board().query("chip set 37 20 00 5a");
    app.board().query("chip set 37 24 12 34");
    HWND panel = workspacePanel(frame);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panelItemShown(panel, "Console", 120, kChipName)) << "the project did not connect: " << describedPanel(panel);
    const unsigned open = probe.commandId("MID_FILE_OPEN");
    const unsigned readAll = probe.commandId("MID_REGISTER_READ_ALL");
    const unsigned dump = probe.commandId("MID_REGISTER_DUMP");
    ASSERT_TRUE(open && readAll && dump);

    // The files, written once the program has emptied its temporary folder.
    const std::string folder = app.folders().temp();
    const std::string first = folder + "\\first.csv";
    const std::string second = folder + "\\second.csv";
    const std::string broken = folder + "\\broken.csv";
    {
        const kcl::CSV::Table table{
            {"RegisterName", "BitfieldName", "RegisterAddress", "Bitfield", "BitSize", "Value", "ChipID"},
            {"CTRL", "", "0x1234", "", "16", "0xABCD", kChipName},
            {"STATUS", "", "0x20", "", "8", "0x1", kChipName},
            {"IRQ_MASK", "", "0x24", "", "16", "0x1234", kChipName}};
        const std::string text = kcl::CSV::encode(table);
        std::ofstream(first, std::ios::binary) << text;
        std::ofstream(second, std::ios::binary) << text;
        std::ofstream(broken, std::ios::binary) << "Something,Else\r\n1,2";
    }
    const auto openFile = [&](const std::string& path) {
        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(open, 0), 0);
        return answerFileDialog(app.program(), path);
    };
    const auto worksheetOf = [&](const char* name) -> HWND {
        for (HWND child : guiprobe::mdiChildren(frame))
            if (lowered(textsOf(child)).find(name) != std::string::npos && SheetProgram::gridOf(child))
                return child;
        return nullptr;
    };

    // A file that does not load: the load's message, then the framework's, no worksheet,
    // nothing in the recent documents.
    ASSERT_TRUE(openFile(broken));
    ASSERT_NE(answerMessage(app.program(), "CSV missing both RegisterName and RegisterAddress", "OK"), "");
    ASSERT_NE(answerMessage(app.program(), "Cannot open file", "&OK"), "");
    EXPECT_FALSE(waitFor([&] { return worksheetOf("broken") != nullptr; }, 3));
    EXPECT_TRUE(recentDocuments(app.folders()).empty()) << contentOf(app.folders().settingsFile());

    // Each file loaded goes to the front of the list.
    ASSERT_TRUE(openFile(second));
    ASSERT_TRUE(waitFor([&] { return worksheetOf("second.csv") != nullptr; }, 60)) << "windows:" << app.program().shownWindows();
    ASSERT_TRUE(openFile(first));
    ASSERT_TRUE(waitFor([&] { return worksheetOf("first.csv") != nullptr; }, 60)) << "windows:" << app.program().shownWindows();
    EXPECT_TRUE(waitFor([&] { return recentDocuments(app.folders()) == std::vector<std::string>{lowered(first), lowered(second)}; }, 20))
        << contentOf(app.folders().settingsFile());

    // The file opened last is the active worksheet, which the frame's menus reach.
    HWND worksheet = worksheetOf("first.csv");
    guiprobe::maximiseWorksheet(frame, worksheet);
    HWND view = descendant(descendant(worksheet, kWrapperId), kViewId);
    HWND grid = SheetProgram::gridOf(worksheet);
    HWND filter = descendant(view, kFilterBox);
    ASSERT_TRUE(grid && filter);
    Rows rows;
    ASSERT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"CTRL", "STATUS", "IRQ_MASK"}; }, 30))
        << described(rows);
    EXPECT_EQ(savedOf(rows, "STATUS"), "0x1");

    // Read All from the frame's menu: STATUS reads 0x5A where the file saved 0x1, the others
    // read what the file saved.
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(readAll, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        rows = probe.grid(grid);
        return valueOf(rows, "CTRL") == "0xABCD" && valueOf(rows, "STATUS") == "0x5A" && valueOf(rows, "IRQ_MASK") == "0x1234";
    }, 60)) << described(rows);

    // Highlight Difference is on in a new control: STATUS on the difference colour, CTRL not.
    ASSERT_FALSE(kvtest::takeScreenshot(frame, "registersheet/shipped-difference").empty());
    EXPECT_EQ(rowColour(grid, rowNamed(rows, "STATUS")), kDifferenceBack);
    EXPECT_NE(rowColour(grid, rowNamed(rows, "CTRL")), kDifferenceBack);
    // Turned off from the View menu, STATUS is drawn as CTRL is; turned on again, it is marked again.
    const unsigned highlight = probe.commandId("MID_HIGHLIGHT_DIFFERENCE");
    ASSERT_TRUE(highlight);
    const COLORREF plain = rowColour(grid, rowNamed(rows, "CTRL"));
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(highlight, 0), 0);
    EXPECT_TRUE(waitFor([&] { return rowColour(grid, rowNamed(rows, "STATUS")) == plain; }, 10))
        << std::hex << rowColour(grid, rowNamed(rows, "STATUS")) << " against " << plain;
    kvtest::takeScreenshot(frame, "registersheet/shipped-difference-off");
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(highlight, 0), 0);
    EXPECT_TRUE(waitFor([&] { return rowColour(grid, rowNamed(rows, "STATUS")) == kDifferenceBack; }, 10))
        << std::hex << rowColour(grid, rowNamed(rows, "STATUS"));
    // Register Dump: the file chosen holds the header and every register with its value.
    const std::string dumped = folder + "\\dump.txt";
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(dump, 0), 0);
    ASSERT_TRUE(answerFileDialog(app.program(), dumped));
    ASSERT_TRUE(waitFor([&] { return exists(dumped); }, 20));
    const Lines dumpLines = linesOf(dumped);
    ASSERT_GE(dumpLines.size(), 4u);
    EXPECT_EQ(dumpLines[0], "All Registers on Document");
    const std::string dumpText = contentOf(dumped);
    EXPECT_NE(dumpText.find("\tCTRL\t0xABCD\r\n"), std::string::npos) << dumpText;
    EXPECT_NE(dumpText.find("\tSTATUS\t0x5A\r\n"), std::string::npos) << dumpText;

    // "Arrange Columns..." from the View menu lists the shown columns and those the registers
    // can show; the document's chip map is empty after a load, so no register's own properties.
    const unsigned arrange = probe.commandId("MID_REGISTER_ARRANGE_COLUMNS");
    ASSERT_TRUE(arrange);
    const auto arrangeList = [&] {
        std::vector<std::string> names;
        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(arrange, 0), 0);
        HWND dialog = nullptr;
        if (!waitFor([&] { return (dialog = app.program().window("#32770", "Arrange Columns")) != nullptr; }, 20))
            return names;
        HWND list = FindWindowExA(dialog, nullptr, "SysListView32", nullptr);
        waitFor([&] { return list && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0; }, 10);
        names = listNames(list);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }, 10));
        return names;
    };
    const std::vector<std::string> loadedColumns = arrangeList();
    ASSERT_FALSE(loadedColumns.empty()) << app.program().shownWindows();
    const auto offers = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(offers(loadedColumns, "Name") && offers(loadedColumns, "SavedValue")) << joined(loadedColumns);
    EXPECT_FALSE(offers(loadedColumns, "AccessMode")) << joined(loadedColumns);

    // Help for the register selected alone: the help bar's page is the register's.
    click(grid, rowNamed(rows, "IRQ_MASK"));
    EXPECT_TRUE(waitFor([&] {
        const std::vector<std::string> titles = helpPageTitles(folder);
        return std::find(titles.begin(), titles.end(), "IRQ_MASK") != titles.end();
    }, 20)) << joined(helpPageTitles(folder));

    // Ctrl+C in the grid: CTRL's reference on the clipboard; Ctrl+X: STATUS goes and is on it;
    // Ctrl+V: STATUS back at the end, the document modified.
    click(grid, rowNamed(rows, "CTRL"));
    {
        const guiprobe::ClipboardChange copy;
        pressWithControl(frame, 'C');
        EXPECT_TRUE(waitFor([&] { return copy.seen() && clipboardRegisters().find("kvsim-ctrl\"") != std::string::npos; }, 10))
            << clipboardRegisters();
    }
    ASSERT_TRUE(guiprobe::selectRow(probe, grid, "STATUS", rows)) << described(rows);
    pressWithControl(frame, 'X');
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"CTRL", "IRQ_MASK"}; }, 20)) << described(rows);
    const std::string cut = clipboardRegisters();
    EXPECT_NE(cut.find("kvsim-status\""), std::string::npos) << cut;
    EXPECT_EQ(cut.find("kvsim-ctrl\""), std::string::npos) << cut;
    pressWithControl(frame, 'V');
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"CTRL", "IRQ_MASK", "STATUS"}; }, 20))
        << described(rows);
    // The paste merged the pasted registers' chip into the document's map: the chip declares no
    // columns, so the list now also offers the registers' own properties.
    const std::vector<std::string> pastedColumns = arrangeList();
    EXPECT_TRUE(offers(pastedColumns, "AccessMode") && offers(pastedColumns, "Category")) << joined(pastedColumns);
    for (const std::string& name : loadedColumns)
        EXPECT_TRUE(offers(pastedColumns, name)) << name << " in " << joined(pastedColumns);

    // In the Filter box the keys are the box's: its text copied, cut and pasted back, the grid's
    // rows left alone though the clipboard also holds registers.
    PostMessageA(filter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(filter, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(waitFor([&] { return focusOf(frame) == filter; }, 10)) << classOf(focusOf(frame));
    putTextAndRegisters("IRQ", {"VERSION"});
    pressWithControl(frame, 'V');
    EXPECT_TRUE(waitFor([&] { return textOf(filter) == "IRQ"; }, 10)) << textOf(filter);
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"IRQ_MASK"}; }, 20)) << described(rows);
    SendMessageA(filter, EM_SETSEL, 0, -1);
    {
        const guiprobe::ClipboardChange cut;
        pressWithControl(frame, 'X');
        EXPECT_TRUE(waitFor([&] { return textOf(filter).empty() && cut.text() == "IRQ"; }, 10)) << textOf(filter);
    }
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"CTRL", "IRQ_MASK", "STATUS"}; }, 20))
        << described(rows);
    setText(filter, "STAT");
    SendMessageA(filter, EM_SETSEL, 0, 3);
    {
        const guiprobe::ClipboardChange copy;
        pressWithControl(frame, 'C');
        EXPECT_TRUE(waitFor([&] { return copy.text() == "STA"; }, 10)) << clipboardText();
    }
    EXPECT_EQ(textOf(filter), "STAT");
    setText(filter, "");
    kvtest::takeScreenshot(frame, "registersheet/shipped-after-keys");

    // Show Registers In Category on STATUS alone: a copy in a worksheet of its own, holding STATUS.
    const unsigned byCategory = probe.commandId("MID_SHOW_REGISTERS_IN_CATEGORY");
    const unsigned group = probe.commandId("MID_REGISTER_GROUP_CATEGORIES");
    ASSERT_TRUE(byCategory && group);
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    const auto copyOfStatus = [&]() -> std::string {
        const std::vector<HWND> before = {worksheet, worksheetOf("second.csv")};
        Rows shown;
        if (!waitFor([&] {
                const GridRow* status = nullptr;
                for (const GridRow& row : shown = probe.grid(grid))
                    if (row.name == "STATUS")
                        status = &row;
                if (status && selectedOf(shown) != Names{"STATUS"})
                    click(grid, *status);
                return selectedOf(shown) == Names{"STATUS"};
            }, 20))
            return "STATUS not selected: " + described(shown);
        PostMessageA(frame, WM_COMMAND, MAKEWPARAM(byCategory, 0), 0);
        HWND copy = nullptr;
        waitFor([&] {
            for (HWND child = GetWindow(client, GW_CHILD); child && !copy; child = GetWindow(child, GW_HWNDNEXT))
                if (SheetProgram::gridOf(child) && std::find(before.begin(), before.end(), child) == before.end())
                    copy = child;
            return copy != nullptr;
        }, 30);
        if (!copy)
            return "no copy";
        std::string title;
        EXPECT_TRUE(waitFor([&] { return namesOf(shown = probe.grid(SheetProgram::gridOf(copy))) == Names{"STATUS"}; }, 20))
            << described(shown);
        title = textOf(copy);
        PostMessageA(copy, WM_CLOSE, 0, 0);
        waitFor([&] {
            if (HWND box = app.program().window("#32770", nullptr))
                if (HWND no = findChildWithText(box, "&No"))
                    PostMessageA(no, BM_CLICK, 0, 0);
            return !IsWindow(copy);
        }, 20);
        PostMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(worksheet), 0);
        waitFor([&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) == worksheet; }, 10);
        return title;
    };
    // Ungrouped, the copy has no named group: its document has no path, and the frame leaves
    // the title empty (not " Registers").
    EXPECT_EQ(copyOfStatus(), "");
    // Grouped by category: the copy's worksheet is named after STATUS's category.
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    EXPECT_TRUE(waitFor([&] { return rowNamed(rows = probe.grid(grid), "Category: Status").name == "Category: Status"; }, 20)) << described(rows);
    EXPECT_EQ(copyOfStatus(), "Status Registers");
    // Ungrouped again: the registers in their order.
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(group, 0), 0);
    EXPECT_TRUE(waitFor([&] { return namesOf(rows = probe.grid(grid)) == Names{"CTRL", "IRQ_MASK", "STATUS"}; }, 20))
        << described(rows);

    // File Save from the frame's menu: the file holds the registers in the grid's order with
    // their saved values (STATUS, pasted, has none); a path already listed keeps its place.
    const unsigned save = probe.commandId("MID_FILE_SAVE");
    const unsigned saveAs = probe.commandId("MID_FILE_SAVE_AS");
    ASSERT_TRUE(save && saveAs);
    // A save runs under its progress dialog, which may show after the file is written; the
    // next command waits until it is gone. The file watch then must not take the program's own
    // write for a change from outside: no question comes while it polls a few times.
    const auto question = [&] {
        for (HWND box : dialogsOf(app.program()))
            if (textsOf(box).find("modified outside") != std::string::npos)
                return true;
        return false;
    };
    const auto saved = [&] {
        const auto none = [&] { return dialogsOf(app.program()).empty(); };
        return waitFor(none, 30) && !waitFor(question, 2) && waitFor(none, 30);
    };
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(save, 0), 0);
    kcl::CSV::Table savedTable;
    EXPECT_TRUE(waitFor([&] { return columnOf(savedTable = csvOf(first), "RegisterName") == Names{"CTRL", "IRQ_MASK", "STATUS"}; }, 30))
        << contentOf(first);
    EXPECT_TRUE(saved()) << app.program().shownWindows();
    EXPECT_EQ(columnOf(savedTable, "Value"), (std::vector<std::string>{"0xABCD", "0x1234", ""})) << contentOf(first);
    EXPECT_EQ(columnOf(savedTable, "RegisterAddress"), (std::vector<std::string>{"0x1234", "0x24", "0x20"})) << contentOf(first);
    EXPECT_EQ(recentDocuments(app.folders()), (std::vector<std::string>{lowered(first), lowered(second)}))
        << contentOf(app.folders().settingsFile());

    // Save As under a new name: that path goes to the front.
    const std::string third = folder + "\\third.csv";
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(saveAs, 0), 0);
    ASSERT_TRUE(answerFileDialog(app.program(), third));
    EXPECT_TRUE(waitFor([&] { return worksheetOf("third.csv") == worksheet; }, 30)) << textsOf(worksheet);
    EXPECT_TRUE(saved()) << app.program().shownWindows();
    EXPECT_TRUE(waitFor([&] { return columnOf(csvOf(third), "RegisterName") == Names{"CTRL", "IRQ_MASK", "STATUS"}; }, 30))
        << contentOf(third);
    EXPECT_TRUE(waitFor([&] { return recentDocuments(app.folders()) == std::vector<std::string>{lowered(third), lowered(first), lowered(second)}; }, 20))
        << contentOf(app.folders().settingsFile());

    // Saved, the document closes without a question; the files stay as written.
    PostMessageA(worksheet, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return worksheetOf("third.csv") == nullptr; }, 20));
    EXPECT_EQ(recentDocuments(app.folders()), (std::vector<std::string>{lowered(third), lowered(first), lowered(second)}))
        << contentOf(app.folders().settingsFile());
    EXPECT_FALSE(app.program().window("#32770", nullptr)) << "no message box:" << app.program().shownWindows();
    EXPECT_TRUE(app.close());
}
