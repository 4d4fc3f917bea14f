// The load of CSV register documents over a project of CKavrel.exe with two chips, the user's
// answers scripted: a saved document loads back equal; records resolve by address before
// name and by bit range before bit-field name, later duplicates of the chip winning; the
// older layout; the header checks and the file's messages; the chips from the "ChipID"
// column through the mapping (which each record follows), or from the user's choice.
#include "LoadFixture.h"

#include "DocumentFile.h"
#include "ERegisterSheet.h"

#include <fstream>

namespace {

using namespace loadtest;
using RegisterDocument::RegisterSheet;

const char* const kCause =
    "\nThis can happen when chip database used to create document does not match currently loaded database.";

ztk::auto_ptr<KavrelCtrls::Register> registerOf(const wchar_t* uid, const IKV_ElectronicComponentPtr& chip,
                                                const char* saved = nullptr)
{
    ztk::auto_ptr<KavrelCtrls::Register> entry(new KavrelCtrls::Register(databaseObject(uid), IKV_RegisterAccessorPtr(), chip));
    if (saved)
        entry->setDynamicProperty("SavedValue", saved);
    return entry;
}

// A register of the document before the load, so that a load that changes nothing shows.
void prefill(RegisterSheet& document)
{
    document.registers().setRegisters({registerOf(L"b-gamma", chipB(), "0x7")});
}

TEST_F(LoadTest, SavedDocumentLoadsBackEqual)
{
    const std::string path = file("saved.csv");
    RegisterSheet& saved = newDocument(path);
    for (const char* name : {"Name", "Address", "Bitfield", "BitSize", "Value", "SavedValue"})
        saved.headers().emplace_back(new KavrelCtrls::ColumnHeader(name, 80, static_cast<int>(saved.headers().size() + 1)));
    saved.registers().setRegisters({registerOf(L"a-ctrl", chipA(), "0x1F"), registerOf(L"a-mode", chipA(), "0x3"),
                                    registerOf(L"a-en", chipA()), registerOf(L"a-second", chipA(), ""),
                                    registerOf(L"b-ctrl", chipB(), "0x10"), registerOf(L"b-gamma", chipB(), "0x7")});
    ASSERT_TRUE(RegisterDocument::saveCsv(saved, 2));

    RegisterSheet& loaded = newDocument(path);
    ScriptedDialogs dialogs;
    EXPECT_TRUE(loaded.loadFrom(project(), dialogs));
    // The same registers and values; a register without a saved value comes back with an empty one.
    EXPECT_EQ(described(loaded), (std::vector<std::string>{"CHIP-A:a-ctrl=0x1F", "CHIP-A:a-mode=0x3", "CHIP-A:a-en=",
                                                           "CHIP-A:a-second=", "CHIP-B:b-ctrl=0x10", "CHIP-B:b-gamma=0x7"}));
    EXPECT_EQ(dialogs.mapCalls + dialogs.chooseCalls, 0);
    EXPECT_TRUE(dialogs.errors.empty() && dialogs.warnings.empty());
}

TEST_F(LoadTest, RecordsResolveByAddressBeforeNameAndByRangeBeforeBitfieldName)
{
    const std::string path = writeFile("records.csv",
                                       "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
                                       "CTRL,,0x10,,1\r\n"      // by address
                                       "WRONG,,16,,2\r\n"       // the address wins over the name
                                       "CTRL,,0x99,,\r\n"       // a wrong address: no second try by name
                                       "STATUS,,,,\r\n"         // by name
                                       ",,0x1G,,\r\n"           // no number
                                       ",,0x10,3,\r\n"          // one bit
                                       ",,0x10,4-7,5\r\n"       // a range
                                       ",,0x10,7-4,\r\n"        // the range reversed
                                       ",,0x10,0--7,\r\n"       // three parts
                                       ",MODE,0x10,,\r\n"       // by bit-field name
                                       ",mode,0x10,,\r\n"       // names compare with case
                                       ",,0x20,3,\r\n"          // STATUS has no bit fields
                                       ",,0x30,,\r\n"           // FIRST and SECOND: the later wins
                                       "TWIN,,,,\r\n"           // two TWINs: the later wins
                                       ",,0x10,,");             // an empty value
    RegisterSheet& document = newDocument(path);
    ScriptedDialogs dialogs;
    EXPECT_TRUE(document.loadFrom(project(), dialogs));
    EXPECT_EQ(dialogs.chooseCalls, 1);
    EXPECT_EQ(described(document),
              (std::vector<std::string>{"CHIP-A:a-ctrl=1", "CHIP-A:a-ctrl=2", "CHIP-A:a-status=", "CHIP-A:a-en=",
                                        "CHIP-A:a-mode=5", "CHIP-A:a-mode=", "CHIP-A:a-second=", "CHIP-A:a-twin2=",
                                        "CHIP-A:a-ctrl="}));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(dialogs.warnings,
              std::vector<std::string>{std::string("6 registers out of 15 couldn't be recognized for the selected component.") + kCause});
}

TEST_F(LoadTest, OlderLayoutHeaderChecksAndTheFilesMessages)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        bool result;
        std::vector<std::string> registers;
        const char* error;   // after "File '<path>'.\n"; null: none
        const char* warning; // null: none
    };
    const Case cases[] = {
        // Name, Address, Bitfield: CTRL by its address, MODE by its range; GAMMA is chip B's, and EN
        // names no register.
        {"older.csv", "Name,Address,Bitfield,Value\r\nCTRL,0x10,,5\r\nMODE,0x10,4-7,6\r\nGAMMA,,,\r\nEN,,3,", true,
         {"CHIP-A:a-ctrl=5", "CHIP-A:a-mode=6"}, nullptr, "2 registers out of 4 couldn't be recognized for the selected component."},
        {"header.csv", "RegisterName,RegisterAddress,Bitfield", true, {}, nullptr, nullptr},
        {"empty.csv", "", true, {"CHIP-B:b-gamma=0x7"}, nullptr, nullptr},
        {"missing.csv", nullptr, false, {"CHIP-B:b-gamma=0x7"}, "", nullptr},
        {"noname.csv", "Name,Bitfield\r\nCTRL,", false, {"CHIP-B:b-gamma=0x7"},
         "CSV missing both RegisterName and RegisterAddress fields.", nullptr},
        {"nobits.csv", "RegisterName,Value\r\nCTRL,1", false, {"CHIP-B:b-gamma=0x7"}, "CSV missing Bitfield field.", nullptr},
        {"irregular.csv", "RegisterName,Bitfield\r\nCTRL,,\r\n", false, {"CHIP-B:b-gamma=0x7"}, "", nullptr},
        {"none.csv", "RegisterName,Bitfield\r\nNOPE,\r\nNADA,", false, {},
         nullptr, "None of the registers (2 in total) could be recognized for the selected component."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string path = item.text ? writeFile(item.name, item.text) : file(item.name);
        RegisterSheet& document = newDocument(path);
        prefill(document);
        ScriptedDialogs dialogs;
        EXPECT_EQ(document.loadFrom(project(), dialogs), item.result);
        EXPECT_EQ(described(document), item.registers);
        if (item.error) {
            ASSERT_EQ(dialogs.errors.size(), 1u);
            const std::string prefix = "File '" + path + "'.\n";
            EXPECT_EQ(dialogs.errors[0].substr(0, prefix.size()), prefix);
            if (*item.error)
                EXPECT_EQ(dialogs.errors[0], prefix + item.error);
            else
                EXPECT_GT(dialogs.errors[0].size(), prefix.size());
        } else {
            EXPECT_TRUE(dialogs.errors.empty()) << (dialogs.errors.empty() ? "" : dialogs.errors.front());
        }
        if (item.warning)
            EXPECT_EQ(dialogs.warnings, std::vector<std::string>{std::string(item.warning) + kCause});
        else
            EXPECT_TRUE(dialogs.warnings.empty());
    }
}

TEST_F(LoadTest, ChipIdColumnThroughTheMapping)
{
    const std::string body = "RegisterName,Bitfield,ChipID\r\n"
                             "CTRL,,CHIP-A\r\n"
                             "CTRL,,CHIP-B\r\n"
                             "GAMMA,,OLD\r\n"
                             "STATUS,,OLD-A\r\n";
    using Mapping = std::vector<std::string>; // for the names CHIP-A, CHIP-B, OLD, OLD-A
    struct Case {
        const char* name;
        Mapping mapping;
        bool result;
        std::vector<std::string> registers;
        size_t unresolved;
    };
    const Case cases[] = {
        {"each unknown name to a chip", {"CHIP-A", "CHIP-B", "CHIP-B", "CHIP-A"}, true,
         {"CHIP-A:a-ctrl", "CHIP-B:b-ctrl", "CHIP-B:b-gamma", "CHIP-A:a-status"}, 0},
        {"two names swapped", {"CHIP-B", "CHIP-A", "CHIP-B", ""}, true, {"CHIP-B:b-ctrl", "CHIP-A:a-ctrl", "CHIP-B:b-gamma"}, 1},
        // One chip left: the names not imported stay out all the same.
        {"one chip, the rest not imported", {"CHIP-A", "Do not import", "", "CHIP-A"}, true,
         {"CHIP-A:a-ctrl", "CHIP-A:a-status"}, 2},
        {"nothing imported", {"", "Do not import", "Do not import", ""}, false, {}, 4},
    };
    const std::string path = writeFile("chips.csv", body);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RegisterSheet& document = newDocument(path);
        ScriptedDialogs dialogs;
        dialogs.map = [&](const std::vector<std::string>&, const std::vector<std::string>&, std::vector<std::string>& mapped) {
            mapped = item.mapping;
            return true;
        };
        EXPECT_EQ(document.loadFrom(project(), dialogs), item.result);
        EXPECT_EQ(dialogs.mapCalls, 1);
        EXPECT_EQ(dialogs.choices, (std::vector<std::string>{"CHIP-A", "CHIP-B"}));
        EXPECT_EQ(dialogs.names, (std::vector<std::string>{"CHIP-A", "CHIP-B", "OLD", "OLD-A"}));
        EXPECT_EQ(described(document), item.registers);
        EXPECT_EQ(dialogs.warnings.size(), item.unresolved ? 1u : 0u);
        EXPECT_EQ(dialogs.chooseCalls, 0);
    }

    // Known names only: no dialog, each record on its chip; one name leaves one chip.
    RegisterSheet& known = newDocument(writeFile("known.csv", "RegisterName,Bitfield,ChipID\r\nCTRL,,CHIP-B\r\nCTRL,,CHIP-A"));
    ScriptedDialogs none;
    EXPECT_TRUE(known.loadFrom(project(), none));
    EXPECT_EQ(described(known), (std::vector<std::string>{"CHIP-B:b-ctrl", "CHIP-A:a-ctrl"}));
    RegisterSheet& single = newDocument(writeFile("single.csv", "RegisterName,Bitfield,ChipID\r\nGAMMA,,CHIP-B"));
    EXPECT_TRUE(single.loadFrom(project(), none));
    EXPECT_EQ(described(single), (std::vector<std::string>{"CHIP-B:b-gamma"}));
    EXPECT_EQ(none.mapCalls + none.chooseCalls, 0);

    // Cancel: the user is told, the document stays as it was.
    RegisterSheet& cancelled = newDocument(path);
    prefill(cancelled);
    ScriptedDialogs cancel;
    cancel.map = [](const auto&, const auto&, auto&) { return false; };
    EXPECT_FALSE(cancelled.loadFrom(project(), cancel));
    EXPECT_EQ(cancel.errors, std::vector<std::string>{"Operation canceled by user."});
    EXPECT_EQ(described(cancelled), std::vector<std::string>{"CHIP-B:b-gamma=0x7"});
}

TEST_F(LoadTest, ChipChosenByTheUserWithoutChipIdColumn)
{
    const std::string path = writeFile("nochip.csv", "RegisterName,Bitfield\r\nCTRL,\r\nGAMMA,");
    struct Case {
        const char* name;
        std::function<std::string()> choose;
        bool result;
        std::vector<std::string> registers;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"chip B", [] { return std::string("CHIP-B"); }, true, {"CHIP-B:b-ctrl", "CHIP-B:b-gamma"}, {}},
        {"cancelled", []() -> std::string { throw RegisterDocument::ERegisterSheet(RegisterDocument::ERegisterSheet::CanceledByUser); },
         false, {"CHIP-B:b-gamma=0x7"}, {}},
        {"not found",
         []() -> std::string {
             throw RegisterDocument::ERegisterSheet(RegisterDocument::ERegisterSheet::InternalError,
                                                    "Coundn't find Electronic Component");
         },
         false, {"CHIP-B:b-gamma=0x7"}, {"Internal error.Coundn't find Electronic Component"}},
        {"other failure", []() -> std::string { throw std::runtime_error("lost"); }, false,
         {"CHIP-B:b-gamma=0x7"}, {"Error while finding electronic compoenent."}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        RegisterSheet& document = newDocument(path);
        prefill(document);
        ScriptedDialogs dialogs;
        dialogs.choose = item.choose;
        EXPECT_EQ(document.loadFrom(project(), dialogs), item.result);
        EXPECT_EQ(dialogs.chooseCalls, 1);
        EXPECT_EQ(described(document), item.registers);
        EXPECT_EQ(dialogs.errors, item.errors);
        EXPECT_TRUE(dialogs.warnings.empty());
    }

    // No chip but the PC, or no project: nothing to load onto.
    for (const IKV_ProjectPtr& without : {projectWithoutChips(), IKV_ProjectPtr()}) {
        RegisterSheet& document = newDocument(path);
        ScriptedDialogs dialogs;
        EXPECT_FALSE(document.loadFrom(without, dialogs));
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{"File '" + path + "'.\nNo electronic component available."});
    }
}

} // namespace
