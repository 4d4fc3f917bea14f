// The column arrangement: candidates from the current columns, the chips' "Columns"
// declarations (boost's escaped list), the registers' scanned properties with the timing report,
// and the computed columns; the dialog driven by its list's LVN_ITEMCHANGED and OK or Cancel.
#include "TransferFixture.h"

#include "ControlsIds.h"
#include "DialogAnswerer.h"
#include "Screenshot.h"
#include "boardsim/ServerChip.h"

#include <KavrelUtil/ObjectModel.h>
#include <boost/token_functions.hpp>
#include <cmn/ApplicationFolders.h>

#include <commctrl.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace transfertest;

namespace {

// Chips of a project of their own, each declaring its "Columns" (none for a null text).
class DeclaringChips {
public:
    DeclaringChips()
    {
        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
        EXPECT_HRESULT_SUCCEEDED(repository->CreateProject(&m_project));
    }
    IKV_ElectronicComponentPtr chip(const wchar_t* columns)
    {
        // The counter keeps the UIDs apart within one project: {DECLARING-1}, then {DECLARING-2}
        // and so on.
        const std::wstring uid = L"{DECLARING-" + std::to_wstring(++m_count) + L"}";
        const IKV_DatabaseObjectPtr description =
            columns ? serverchip::entry(uid.c_str(), nullptr, {{L"UID", uid}, {L"Columns", columns}})
                    : serverchip::entry(uid.c_str(), nullptr, {{L"UID", uid}});
        IKV_ElectronicComponentPtr made;
        EXPECT_HRESULT_SUCCEEDED(m_project->CreateElectronicComponent(description, &made));
        return made;
    }

private:
    IKV_ProjectPtr m_project;
    int m_count = 0;
};

std::string reportPath()
{
    return cmn::getKavrelApplicationDataFolderPath() + "\\" + KavrelCtrls::RegistersCtrl::timingReportName;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ArrangeColumns : public testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TransferGrid>(projectA(), CRect(0, 0, 600, 380));
        const auto& chips = projectA().chips;
        grid->show({registerOf(L"a-ctrl", chips[0]), registerOf(L"b-mode", chips[1])});
        // Deleted at the end of the set-up, so a report found later comes from the case's own
        // calls.
        DeleteFileA(reportPath().c_str());
    }
    void TearDown() override
    {
        grid.reset();
        // Messages still queued when the grid goes are dispatched here and do not reach the next
        // case.
        gridtest::pump();
    }

    DeclaringChips& declaring() { return m_declaring; }

    std::vector<std::string> headerNames() const
    {
        std::vector<std::string> names;
        for (const auto& header : grid->headers)
            names.push_back(header->name);
        return names;
    }
    // Reduces the candidates to name and check mark, so one comparison covers their order, names
    // and marks; width and id are left to the cases that care.
    static std::vector<std::pair<std::string, bool>> offered(const KavrelCtrls::ColumnCandidates& candidates)
    {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& [header, checked] : candidates)
            out.emplace_back(header->name, checked);
        return out;
    }

    std::unique_ptr<TransferGrid> grid;

private:
    DeclaringChips m_declaring;
};

// The six columns the grid starts with, in shown order and all checked. Expected lists begin with
// them, and a case appends what it expects to be offered besides.
const std::vector<std::pair<std::string, bool>> currentColumns{{"Name", true},     {"Address", true}, {"Bitfield", true},
                                                               {"BitSize", true},  {"Value", true},   {"SavedValue", true}};

// Two declarations are merged here. "Name" is already a column and "Offset" is declared twice, so
// neither is offered a second time; the quoted "Reset Value" stays one name in spite of its space;
// "Category" ends the list although no chip declares it.
TEST_F(ArrangeColumns, DeclaredColumnsAreOfferedAfterTheCurrentOnesAndTheRegistersAreNotScanned)
{
    grid->components = {{"One", declaring().chip(L"Offset,\"Reset Value\",access")},
                        {"Two", declaring().chip(L"Name,Offset,Width")}};
    // Taken before the call, because new candidates get consecutive ids from here: if it is 7,
    // "Offset" gets 7 and "Reset Value" 8.
    const int idBefore = grid->columnCounter;
    const KavrelCtrls::ColumnCandidates candidates = grid->columnCandidates();
    auto expected = currentColumns;
    for (const char* name : {"Offset", "Reset Value", "access", "Width", "Category"})
        expected.emplace_back(name, false);
    EXPECT_EQ(offered(candidates), expected);
    for (size_t i = currentColumns.size(); i < candidates.size(); ++i) {
        EXPECT_EQ(candidates[i].first->width, 50);
        EXPECT_EQ(candidates[i].first->columnId, idBefore + static_cast<int>(i - currentColumns.size()));
    }
    EXPECT_EQ(GetFileAttributesA(reportPath().c_str()), INVALID_FILE_ATTRIBUTES) << "no scan, no report";
}

TEST_F(ArrangeColumns, AChipWithoutDeclarationHasTheRegistersScannedAndTimed)
{
    // Mixes a declaring chip, one without "Columns" and a null component, which must not stop the
    // command. The name "One" declares comes first and the scanned names follow it.
    grid->components = {{"One", declaring().chip(L"Offset")}, {"Plain", declaring().chip(nullptr)},
                        {"Unplaced", IKV_ElectronicComponentPtr()}};
    auto names = offered(grid->columnCandidates());
    auto expected = currentColumns;
    // The registers' property names in byte order, then the computed column not yet offered.
    for (const char* name : {"Offset", "Category", "ObjectType"})
        expected.emplace_back(name, false);
    EXPECT_EQ(names, expected);
    const std::string report = fileText(reportPath());
    // regex_match has to consume the whole text, so this proves exactly one report of three lines.
    // The times differ from run to run and are matched only as digits.
    EXPECT_TRUE(std::regex_match(report, std::regex("RegistersCtrl__OnArrangeColumns\\.txt\nbegin:\tpud:\\d+us,\tpkd:\\d+us,\t"
                                                    "tud:\\d+us,\ttkd:\\d+us,\trd:\\d+ms\nend:\t\n")))
        << report;
    grid->columnCandidates();
    // A second scan appends its report. The text after the first report's length must open with
    // the heading, which is 36 characters with its line end.
    EXPECT_EQ(fileText(reportPath()).substr(report.size()).substr(0, 36), "RegistersCtrl__OnArrangeColumns.txt\n");

    // A read-only grid offers no "SavedValue" of its own; an empty map scans nothing.
    grid->components.clear();
    grid->headers.clear();
    grid->setReadOnly(true);
    DeleteFileA(reportPath().c_str());
    // With the headers cleared nothing is a current column, so the three names come unchecked, and
    // "SavedValue" is absent because the grid is read-only.
    EXPECT_EQ(offered(grid->columnCandidates()),
              (std::vector<std::pair<std::string, bool>>{{"Value", false}, {"BitSize", false}, {"Category", false}}));
    EXPECT_EQ(GetFileAttributesA(reportPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Both texts break the escaped-list syntax: one ends in a lone backslash, the other escapes a "q",
// which the parser does not know. The direct call lets the exception out; the command has to turn
// it into a message box and leave the headers alone.
TEST_F(ArrangeColumns, MalformedDeclarationsEndTheCommandWithoutAChange)
{
    const struct {
        const wchar_t* columns;
        const char* error;
    } cases[] = {{L"Name,Offset\\", "cannot end with escape"}, {L"Na\\qme", "unknown escape sequence"}};
    for (const auto& c : cases) {
        grid->components = {{"Bad", declaring().chip(c.columns)}};
        try {
            grid->columnCandidates();
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const boost::escaped_list_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        // Through the command: a message, and the columns stay.
        std::string shown;
        {
            // Set up before the command, which does not return until its message box is closed.
            kvtest::DialogAnswerer answer(IDOK, [&](HWND box) {
                char text[512] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                shown = text;
            });
            grid->command(KavrelCtrls::MID_ARRANGE_COLUMNS);
            EXPECT_TRUE(answer.answered());
        }
        EXPECT_NE(shown.find(c.error), std::string::npos) << shown;
        EXPECT_EQ(headerNames(), (std::vector<std::string>{"Name", "Address", "Bitfield", "BitSize", "Value", "SavedValue"}));
    }
}

// The dialog's list, as a second thread sees it while the dialog runs.
struct ListSeen {
    std::vector<std::string> names;
    std::vector<bool> checks;
};

// Works by SendMessage alone, so it can run on the answering thread while the dialog's own thread
// serves the messages. The text buffer may be a local, as the list is in the same process and each
// call waits for its reply.
ListSeen readList(HWND list)
{
    ListSeen seen;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        LVITEMA item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        seen.names.push_back(text);
        const UINT state = static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
        // A list view keeps the check box as a state image index from bit 12 up, 1 for unchecked
        // and 2 for checked: 0x2000 gives 2 - 1 = 1, so true, and 0x1000 gives 0. Without an image
        // the unsigned subtraction wraps and reads as unchecked.
        seen.checks.push_back(((state >> 12) - 1) == 1);
    }
    return seen;
}

void setCheck(HWND list, int index, bool checked)
{
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

// The names used must exist in the list: -1 handed to setCheck addresses all items at once in
// LVM_SETITEMSTATE.
int indexOf(const ListSeen& seen, const std::string& name)
{
    for (size_t i = 0; i < seen.names.size(); ++i)
        if (seen.names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Without Address the shown columns keep their order as Name, Bitfield, BitSize, Value,
// SavedValue; the newly checked ones follow in byte order, so Access comes before offset, whatever
// order they were ticked or declared in.
TEST_F(ArrangeColumns, TheDialogsChoiceKeepsTheShownOrderAndAppendsNewColumnsByName)
{
    grid->components = {{"One", declaring().chip(L"offset,Reset,Access")}};
    ListSeen before;
    ListSeen after;
    const int modifiedBefore = grid->modified;
    {
        kvtest::DialogAnswerer answer(IDOK, [&](HWND dialog) {
            char caption[64] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "Arrange Columns");
            HWND list = GetDlgItem(dialog, 4009);
            before = readList(list);
            setCheck(list, indexOf(before, "Address"), false);
            setCheck(list, indexOf(before, "offset"), true);
            setCheck(list, indexOf(before, "Access"), true);
            // A notification that carries no state change is not a choice.
            NMLISTVIEW change{};
            change.hdr.hwndFrom = list;
            change.hdr.idFrom = 4009;
            change.hdr.code = LVN_ITEMCHANGED;
            change.iItem = indexOf(before, "Reset");
            change.uChanged = LVIF_TEXT;
            // A dialog that took this for a choice would bring "Reset" into the headers checked
            // below.
            SendMessageA(dialog, WM_NOTIFY, 4009, reinterpret_cast<LPARAM>(&change));
            after = readList(list);
            kvtest::takeScreenshot(dialog, "controls/arrange-columns");
        });
        grid->command(KavrelCtrls::MID_ARRANGE_COLUMNS);
        EXPECT_TRUE(answer.answered());
    }
    // Byte order: upper case first.
    EXPECT_EQ(before.names, (std::vector<std::string>{"Access", "Address", "BitSize", "Bitfield", "Category", "Name", "Reset",
                                                      "SavedValue", "Value", "offset"}));
    // Parallel to the names above: the six current columns are checked, the three declared ones
    // and Category are not.
    EXPECT_EQ(before.checks, (std::vector<bool>{false, true, true, true, false, true, false, true, true, false}));
    EXPECT_EQ(after.checks, (std::vector<bool>{true, false, true, true, false, true, false, true, true, true}));
    EXPECT_EQ(headerNames(),
              (std::vector<std::string>{"Name", "Bitfield", "BitSize", "Value", "SavedValue", "Access", "offset"}));
    EXPECT_GT(grid->modified, modifiedBefore);
    EXPECT_EQ(grid->getTreeCtrl().getColumnCount(), 7);

    // Cancel changes nothing; unchecking everything and OK empties the list.
    {
        // Item 0 is "Access", a shown column by now, so Cancel has a real change to discard.
        kvtest::DialogAnswerer answer(IDCANCEL, [&](HWND dialog) { setCheck(GetDlgItem(dialog, 4009), 0, false); });
        grid->command(KavrelCtrls::MID_REGISTER_ARRANGE_COLUMNS);
    }
    EXPECT_EQ(headerNames().size(), 7u);
    {
        kvtest::DialogAnswerer answer(IDOK, [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, 4009);
            const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
                setCheck(list, i, false);
        });
        grid->command(KavrelCtrls::MID_ARRANGE_COLUMNS);
    }
    EXPECT_TRUE(headerNames().empty());
    // The command has to stay enabled without any column, or the user could not bring one back.
    EXPECT_EQ(grid->enabled(KavrelCtrls::MID_ARRANGE_COLUMNS), 1);
}

} // namespace
