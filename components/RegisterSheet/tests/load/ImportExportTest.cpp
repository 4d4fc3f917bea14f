// The import's convert dialog and the export: the input checks of source and target and the
// target path as a table; the dialog under Xvfb driven by messages (chip list by source kind,
// OK only with valid input, the overwrite question, the conversion); the export's file names
// and its files read back by the converter; the chip mapping's filter and rows.
#include "LoadFixture.h"

#include "Screenshot.h"

#include "ConvertDocumentDlg.h"
#include "DocumentExport.h"
#include "MapStringsCtrl.h"
#include "RegisterSheetResources.h"

#include "RegisterSheet/DocumentConverter.h"

#include <fstream>
#include <iterator>

namespace {

using namespace loadtest;
using RegisterDocument::ConvertDocumentDlg;
using ::RegisterSheet::DocumentConverter;

// These tests run the conversion dialog, the export functions and the chip mapping list on small
// files and lists made on the spot, and compare the outcome with literal expected values. Table
// tests loop over rows of input and expected result. The modal dialog test instead drives the
// window from a watcher callback while DoModal blocks, collects snapshots, and checks them once
// the dialog has closed. Conversion and export results are judged by what ends up on disk:
// contentOf reads a file in binary mode, so CR LF pairs stay visible in the comparison, and a file
// that cannot be opened gives an empty string.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dialog is never shown here: setTexts supplies both inputs and the three queries are read
// straight back. Source and target are judged separately, so the rows with a bad source still
// expect a valid target.
TEST_F(LoadTest, ConvertDialogChecksItsInput)
{
    const std::string old = writeFile("regs.kvd", "DUMMY 000 CTRL 10 RW FF\r\n");
    writeFile("regs.Registers-Kavrel6", "<x/>");
    CreateDirectoryA(file("sub").c_str(), nullptr);
    const std::string folder = file("");
    struct Case {
        std::string source;
        std::string target;
        bool sourceOk;
        bool targetOk;
        std::string path;
    };
    // A bare target name lands in the source's folder, and ".csv" is appended unless the name
    // already ends in it in any case: "out.txt" becomes "out.txt.csv", while "OUT.CSV" stays. A
    // target with a full path keeps its own folder, which must exist. With an empty source there
    // is no folder to borrow, so "x" becomes just "x.csv".
    const Case cases[] = {
        {old, "regs.csv", true, true, folder + "regs.csv"},
        {old, "out.txt", true, true, folder + "out.txt.csv"},
        {old, "OUT.CSV", true, true, folder + "OUT.CSV"},
        {old, "noext", true, true, folder + "noext.csv"},
        {old, file("sub") + "\\", true, false, file("sub") + "\\.csv"},     // a folder
        {old, file("sub"), true, false, folder + "sub.csv"},               // a folder without the slash
        {old, file("missing\\regs.csv"), true, false, file("missing\\regs.csv")},
        {old, file("sub\\regs.csv"), true, true, file("sub\\regs.csv")},
        {old, "", true, false, folder + ".csv"},
        {file("regs.Registers-Kavrel6"), "x", true, true, folder + "x.csv"},
        {file("absent.kvd"), "x", false, true, folder + "x.csv"},
        {file("sub"), "x", false, true, file("") + "x.csv"},               // a folder is no source
        {writeFile("regs.csv", "a"), "x", false, true, folder + "x.csv"},  // an unknown kind
        {"", "x", false, true, "x.csv"},
    };
    for (const Case& item : cases) {
        // A new dialog for each row keeps the texts of one case from influencing the next.
        ConvertDocumentDlg dialog;
        dialog.setTexts(item.source.c_str(), item.target.c_str());
        EXPECT_EQ(dialog.isSourceValid(), item.sourceOk) << item.source;
        EXPECT_EQ(dialog.isTargetValid(), item.targetOk) << item.target;
        EXPECT_EQ(dialog.targetPath(), item.path) << item.target;
    }
}

TEST_F(LoadTest, ConvertDialogFollowsTheSourceAndConvertsOnOk)
{
    const std::string old = writeFile("old.kvd", "DUMMY 000 CTRL 10 RW FF\r\nDUMMY 000 STATUS 20 RW 1\r\n");
    const std::string other = writeFile("other.kvd", "DUMMY 000 CTRL 10 RW 2\r\n");
    const std::string newer = writeFile("new.Registers-Kavrel6", "<x/>");
    const std::string csv = writeFile("plain.csv", "a");
    // The target exists beforehand so that OK has to ask about overwriting. Typing "out" beside
    // old.kvd resolves to this same file.
    const std::string target = writeFile("out.csv", "old target");
    struct State {
        std::vector<std::string> items;
        int selected = -1;
        bool chipEnabled = false;
        bool okEnabled = false;
    };
    // Declared outside the block because the callback fills them by reference and the checks read
    // them after the watcher is gone.
    std::vector<State> states;
    std::vector<std::string> questions;
    HWND convert = nullptr;
    INT_PTR result = 0;
    {
        // The watcher has to be in place before DoModal, which does not return until the dialog
        // ends. The callback serves two kinds of box, told apart by title: the convert dialog
        // itself, and the overwrite question, which is any box with another title.
        DialogWatcher watcher([&](HWND box) {
            if (windowText(box) != "Import Register Document") {
                questions.push_back(staticTexts(box));
                // The first question is refused: the dialog stays; the second is accepted.
                const bool first = questions.size() == 1;
                PostMessageA(box, WM_COMMAND, first ? IDCANCEL : IDOK, 0);
                if (first) {
                    // OK is pressed again only after the refused question has vanished; otherwise
                    // the convert dialog would get it while that question is still open.
                    waitFor([&] { return !IsWindow(box); }, 5000);
                    PostMessageA(convert, WM_COMMAND, IDOK, 0);
                }
                return;
            }
            convert = box;
            HWND source = GetDlgItem(box, IDC_CONVERT_SOURCE);
            HWND targetBox = GetDlgItem(box, IDC_CONVERT_TARGET);
            HWND chips = GetDlgItem(box, IDC_CONVERT_CHIP);
            // Takes one snapshot of the chip list and the buttons. The messages are sent, not
            // posted, so each change made before a call has been handled by the time its effect is
            // read.
            const auto record = [&] {
                State state;
                const int count = static_cast<int>(SendMessageA(chips, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    // CB_GETLBTEXT takes no buffer length, so chip names in this test must stay
                    // below 128 characters.
                    char text[128] = {};
                    SendMessageA(chips, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                    state.items.push_back(text);
                }
                state.selected = static_cast<int>(SendMessageA(chips, CB_GETCURSEL, 0, 0));
                state.chipEnabled = IsWindowEnabled(chips) && IsWindowEnabled(GetDlgItem(box, IDC_CONVERT_CHIP_LABEL));
                state.okEnabled = IsWindowEnabled(GetDlgItem(box, IDOK)) != FALSE;
                states.push_back(state);
            };
            const auto setText = [](HWND edit, const std::string& text) {
                SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            };
            record();                       // 0: nothing given
            setText(source, old);
            setText(targetBox, "out");
            record();                       // 1: a chip is needed
            SendMessageA(chips, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL raises no CBN_SELCHANGE by itself, so the notification a user's click
            // would cause is sent by hand. Index 1 is CHIP-A because "<select chip>" still holds
            // index 0.
            SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_CONVERT_CHIP, CBN_SELCHANGE), reinterpret_cast<LPARAM>(chips));
            record();                       // 2: CHIP-A chosen
            setText(source, other);
            record();                       // 3: another .kvd keeps the chip
            setText(source, newer);
            record();                       // 4: the file names its chip
            setText(source, csv);
            record();                       // 5: no known kind
            setText(source, old);
            record();                       // 6: the chip is still the chosen one
            kvtest::takeScreenshot(box, "registersheet/convert-document");
            // Posted, since OK opens the modal question: a sent message would not return until
            // that question was answered, and this callback would be stuck.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        ConvertDocumentDlg dialog;
        result = dialog.DoModal();
        EXPECT_EQ(dialog.targetPath(), target);
    }
    EXPECT_EQ(result, IDOK);
    // Stops the test before the indexing below if a snapshot is missing.
    ASSERT_EQ(states.size(), 7u);
    const std::vector<std::string> listed = {"<select chip>", "CHIP-A", "CHIP-B"};
    EXPECT_TRUE(states[0].items.empty() && !states[0].chipEnabled && !states[0].okEnabled);
    EXPECT_EQ(states[1].items, listed);
    EXPECT_EQ(states[1].selected, 0);
    EXPECT_TRUE(states[1].chipEnabled && !states[1].okEnabled);
    // Once a chip is chosen the "<select chip>" entry disappears, so CHIP-A moves from index 1 to
    // index 0.
    EXPECT_EQ(states[2].items, (std::vector<std::string>{"CHIP-A", "CHIP-B"}));
    EXPECT_EQ(states[2].selected, 0);
    EXPECT_TRUE(states[2].okEnabled);
    EXPECT_EQ(states[3].items, (std::vector<std::string>{"CHIP-A", "CHIP-B"}));
    EXPECT_EQ(states[3].selected, 0);
    EXPECT_TRUE(states[3].okEnabled);
    EXPECT_EQ(states[4].items, std::vector<std::string>{"<auto-detect>"});
    EXPECT_TRUE(!states[4].chipEnabled && states[4].okEnabled);
    EXPECT_TRUE(states[5].items.empty() && !states[5].okEnabled);
    // The choice outlives two sources that replaced or emptied the list.
    EXPECT_EQ(states[6].items, (std::vector<std::string>{"CHIP-A", "CHIP-B"}));
    EXPECT_TRUE(states[6].okEnabled);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("Target file already exists.\nDo you want to overwrite it?"), std::string::npos);
    // The old content is replaced completely. The hexadecimal "10" and "FF" of the source come out
    // as 0x10 and 0xFF, the bitfield columns stay empty, and no line break follows the last row.
    EXPECT_EQ(contentOf(target), "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
                                 "CTRL,,0x10,,0xFF\r\n"
                                 "STATUS,,0x20,,0x1");
}

TEST_F(LoadTest, ExportWritesFilesTheConverterReadsBack)
{
    struct Case {
        const char* chosen;
        int filter;
        const char* path;
    };
    // An extension is kept only if it fits the filter, ignoring case: "a.kvd" stays under filter 1
    // but becomes "a.kvd.Kavrel" under filter 2. The dot in the folder "d.x" does not count as an
    // extension.
    const Case names[] = {{"a.kvd", 1, "a.kvd"},       {"a.KVD", 1, "a.KVD"},   {"a", 1, "a.kvd"},
                          {"a.txt", 1, "a.txt.kvd"},   {"a.kavrel", 2, "a.kavrel"}, {"a.kvd", 2, "a.kvd.Kavrel"},
                          {"d.x\\a", 2, "d.x\\a.Kavrel"}};
    for (const Case& item : names)
        EXPECT_EQ(RegisterDocument::exportPath(item.chosen, item.filter), item.path) << item.chosen;
    EXPECT_THROW(RegisterDocument::exportPath("a", 3), std::runtime_error);

    RegisterDocument::RegisterSheet& document = newDocument("");
    ztk::auto_ptr<KavrelCtrls::Register> ctrl(new KavrelCtrls::Register(databaseObject(L"a-ctrl"), IKV_RegisterAccessorPtr(), chipA()));
    // Only the first register gets a saved value, so the second shows that a missing one is
    // exported as an empty string.
    ctrl->setDynamicProperty("SavedValue", "0x1F");
    ztk::auto_ptr<KavrelCtrls::Register> status(new KavrelCtrls::Register(databaseObject(L"a-status"), IKV_RegisterAccessorPtr(), chipA()));
    document.registers().setRegisters({ctrl, status});
    const DocumentConverter::EntryList entries = RegisterDocument::exportEntries(document.registers());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->value, "0x1F");
    EXPECT_EQ(entries[1]->value, "");
    // Each filter number selects both the format written and the matching importer. The check
    // covers the first entry's name, not its value.
    for (int filter : {1, 2}) {
        const std::string path = RegisterDocument::exportPath(file("export"), filter);
        RegisterDocument::writeExport(path, filter, entries);
        DocumentConverter::EntryList read;
        if (filter == 1)
            DocumentConverter::importText3(path, L"chipA", read);
        else
            DocumentConverter::importXml5(path, L"chipA", read);
        ASSERT_GE(read.size(), 1u) << path;
        EXPECT_EQ(DocumentConverter::getStringProperty(read[0]->object, "Name", ""), "CTRL") << path;
    }
}

TEST(MapStrings, FilterKeepsMatchesOfAnyCaseWithDoNotImportFirst)
{
    const KavrelCtrls::InlineComboBox::Items all = {{"", 0}, {"CHIP-A", 1}, {"CHIP-B", 2}, {"Scaler", 3}};
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    };
    // The typed text matches anywhere in an item, so "-b" finds CHIP-B. Text that contains the
    // whole "Do not import" entry counts as no filter and lists everything, whereas "do not" is
    // only a part of it and filters as usual.
    const Case cases[] = {
        {"", {"Do not import", "", "CHIP-A", "CHIP-B", "Scaler"}},
        {"chip", {"Do not import", "CHIP-A", "CHIP-B"}},
        {"-b", {"Do not import", "CHIP-B"}},
        {"zzz", {"Do not import"}},
        {"xDo not importx", {"Do not import", "", "CHIP-A", "CHIP-B", "Scaler"}},
        {"do not", {"Do not import"}},
    };
    for (const Case& item : cases) {
        // The stale item proves that the output list is replaced, not appended to.
        KavrelCtrls::InlineComboBox::Items shown = {{"stale", 9}};
        RegisterDocument::filterChoices(item.typed, all, shown);
        std::vector<std::string> texts;
        for (const auto& entry : shown)
            texts.push_back(entry.first.c_str());
        EXPECT_EQ(texts, item.shown) << item.typed;
        EXPECT_EQ(shown.front().second, 0ul);
    }
    // An item "Do not import" of the list itself is not doubled.
    KavrelCtrls::InlineComboBox::Items shown;
    RegisterDocument::filterChoices("not", {{"Do not import", 0}, {"Other", 1}}, shown);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(MapStrings, RowsStartMappedToTheirOwnNameOnly)
{
    RegisterDocument::MapStringsCtrl control("Document chip names", "Project chips");
    // The first list holds the possible targets, the second the rows to map. The comparison is
    // exact: CHIP-B maps to itself, while OLD has no counterpart and "chip-a" differs in case, so
    // both start empty.
    control.setEntries({"CHIP-A", "CHIP-B"}, {"CHIP-B", "OLD", "chip-a"});
    std::vector<std::string> mappings = {"stale"};
    control.getMappings(mappings);
    EXPECT_EQ(mappings, (std::vector<std::string>{"CHIP-B", "", ""}));
    // Column 0 cannot be edited; column 1 takes the text.
    const Zfw::Ctrl::Object row(control.entries()[1].get());
    EXPECT_FALSE(control.onEndEditLabel(row, Zfw::Ctrl::string(ztk::string("CHIP-A")), 0));
    std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>> headers;
    control.onGetHeaderColumns(headers);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers.front()->width, 200);
    // Row 1 is OLD; its mapping must still be empty after the refused edit.
    control.getMappings(mappings);
    EXPECT_EQ(mappings[1], "");
}

} // namespace
