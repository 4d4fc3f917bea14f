// The pure tables of the console: completion of the first command word, and the parameter
// dialog and command text of a console command by its CoClass and name.
#include <gtest/gtest.h>

#include "CommandCompletion.h"
#include "CommandDialogs.h"
#include "MenuMaps.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Console;

namespace {

// The order of this list decides the expected results: "g" and "get" fit GetProperty and
// GetAllProperties alike, and GetProperty wins because it stands first. Reordering or adding words
// can change the cases below.
const std::vector<std::string> kBuiltInWords{"Batch", "Echo", "SetProperty", "GetProperty", "AddProperty",
                                             "GetAllProperties"};

// The flag is kept apart from the text because unchanged text can mean either outcome: "echo"
// stays "echo" as a match, "z" stays "z" without one.
struct CompletionCase {
    std::vector<std::string> words;
    std::string typed;
    std::string completed;
    bool matched;
};

} // namespace

TEST(ConsoleCompletionTest, TypedTextGrowsAlongTheFirstCandidate)
{
    // Paired with the same word plus "y", so the first candidate is a prefix of the second: "X"
    // must grow to 3000 characters and stop there, not at 3001.
    const std::string longWord(3000, 'x');
    const std::vector<CompletionCase> cases{
        {kBuiltInWords, "g", "GetProperty", true},
        {kBuiltInWords, "getA", "GetAllProperties", true},
        {kBuiltInWords, "echo", "echo", true},     // exact in another case: stays as typed
        {kBuiltInWords, "ECHO ", "ECHO ", false},  // nothing begins with it
        {kBuiltInWords, "z", "z", false},
        {{"Echo", "Echo"}, "e", "Echo", true},     // a word listed twice still completes whole
        {{"RamRead", "RamReadExt"}, "r", "RamRead", true},
        {{longWord, longWord + "y"}, "X", longWord, true}, // no limit on the lengths
        {{}, "g", "g", false},
    };
    for (const CompletionCase& c : cases) {
        const CompletedText result = completeCommandText(c.typed, c.words);
        // Only the first 40 characters are compared, which keeps a failure message on the
        // 3000-character case readable; the size check after it tells 3000 from 3001.
        EXPECT_EQ(result.text.substr(0, 40), c.completed.substr(0, 40)) << c.typed;
        EXPECT_EQ(result.text.size(), c.completed.size()) << c.typed;
        EXPECT_EQ(result.matched, c.matched) << c.typed;
    }
}

TEST(ConsoleCompletionTest, OneStepAnswers)
{
    // A single step from "get" adds just one character, "GetP", while completeCommandText above
    // carries "g" through to the whole word. "b" fits Batch alone, so one step gives the full
    // word.
    EXPECT_EQ(matchCommandWord("get", kBuiltInWords).answer, WordMatch::extended);
    EXPECT_EQ(matchCommandWord("get", kBuiltInWords).output, "GetP");
    EXPECT_EQ(matchCommandWord("b", kBuiltInWords).answer, WordMatch::unique);
    EXPECT_EQ(matchCommandWord("b", kBuiltInWords).output, "Batch");
    EXPECT_EQ(matchCommandWord("BATCH", kBuiltInWords).answer, WordMatch::exact);
    EXPECT_EQ(matchCommandWord("q", kBuiltInWords).answer, WordMatch::none);
}

namespace {

// For a row with templateId 0 the loop skips the remaining checks, so its other expectations are
// never compared.
struct DialogCase {
    std::string coClass;
    std::string name;
    unsigned int templateId; // 0: no dialog
    bool binaryFiles;
    DialogFields fields;
    std::string text;
};

} // namespace

TEST(ConsoleCommandDialogsTest, CoClassAndNameChooseTheDialogAndTheCommandText)
{
    // The path holds a space, so the expected texts show the quotes around it.
    const DialogFields fields{"0x10", "100", "7", "C:\\a b.bin"};
    const DialogFields noFile{"0", "100", "", ""};
    // CoClass matching ignores case and accepts a part of the name: "XRamReadY" gives 280.
    // NVRAMRead contains RAMRead too, yet must give 279, so the longer name has to be tested
    // first. With an unknown CoClass the command's name decides. An empty file is left out after
    // FlashRead but stays as "" in FlashWrite.
    const std::vector<DialogCase> cases{
        {"DebugOff", "DbgOff", 270, false, fields, "DbgOff"},
        {"debugon", "DbgOn", 269, false, fields, "DbgOn"},
        {"FastFlashWrite", "FFW", 277, true, fields, "FFW \"C:\\a b.bin\""},
        {"FlashCRC", "Crc", 273, false, fields, "Crc 0x10 100"},
        {"FlashID", "Id", 272, false, fields, "Id"},
        {"FlashRead", "FlashRead", 274, true, noFile, "FlashRead 0 100"},
        {"FlashRead", "FlashRead", 274, true, fields, "FlashRead 0x10 100 \"C:\\a b.bin\""},
        {"FlashWrite", "FW", 275, true, fields, "FW \"C:\\a b.bin\" 0x10"},
        {"FlashWrite", "FW", 275, true, noFile, "FW \"\" 0"},
        {"FlashErase", "FE", 276, false, fields, "FE"},
        {"MyForceSAThing", "Fsa", 271, false, fields, "Fsa 0x10"},
        {"NVRAMFill", "NF", 301, true, fields, "NF 0x10 100 7"},
        {"NVRAMRead", "NR", 279, true, fields, "NR 0x10 100 \"C:\\a b.bin\""}, // before the RAMREAD test
        {"NVRAMWrite", "NW", 278, true, fields, "NW \"C:\\a b.bin\" 0x10"},
        {"RAMFill", "RF", 302, true, noFile, "RF 0 100 "},                  // an empty part keeps its space
        {"XRamReadY", "R", 280, true, noFile, "R 0 100"},
        {"Unknown", "RAMREAD_EXT", 280, true, noFile, "RAMREAD_EXT 0 100"},   // by the name
        {"Unknown", "ramwrite2", 281, true, fields, "ramwrite2 \"C:\\a b.bin\" 0x10"},
        {"RunCode", "Run", 285, false, fields, "Run 0x10"},
        {"SetBuffer", "SB", 283, false, fields, "SB 0x10 100"},
        {"Reset", "Reset", 284, false, noFile, "Reset 0"},
        {"Unknown", "Other", 0, false, fields, ""},
    };
    for (const DialogCase& c : cases) {
        const auto dialog = commandDialogFor(c.coClass, c.name);
        // A fatal check, so the dialog is not dereferenced below when a row expects one and none
        // came.
        ASSERT_EQ(dialog.has_value(), c.templateId != 0) << c.coClass << " " << c.name;
        if (!dialog)
            continue;
        EXPECT_EQ(dialog->templateId, c.templateId) << c.coClass;
        EXPECT_EQ(dialog->binaryFiles, c.binaryFiles) << c.coClass;
        EXPECT_EQ(commandTextFor(*dialog, c.name, c.fields), c.text) << c.coClass;
    }
    EXPECT_EQ(batchCommandText("C:\\b.txt"), "Batch  \"C:\\b.txt\"");
}

TEST(ConsoleMenuMapsTest, ARangeOffersTheFirst100EntriesAndNoIdReachesBeyond)
{
    constexpr unsigned int first = 0xC100;
    Console::TerminalData::CommandMap commands;
    // Three padded digits make the key order equal the counting order; unpadded, "c10" would sort
    // before "c2". Of c000 to c149, the hundredth is c099.
    for (int i = 0; i < 150; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "c%03d", i);
        commands[_bstr_t(key)] = nullptr;
    }
    const std::vector<_bstr_t> keys = Console::menuKeys(commands);
    ASSERT_EQ(keys.size(), 100u);
    EXPECT_EQ(std::wstring(keys.back()), L"c099");
    EXPECT_EQ(std::wstring(Console::entryOfId(commands, first + 99, first)->first), L"c099");
    // The map does hold c100 at this offset, but the menu never offered it, so its id must find
    // nothing.
    EXPECT_EQ(Console::entryOfId(commands, first + 100, first), commands.end());
    EXPECT_EQ(Console::entryOfId(commands, first - 1, first), commands.end());

    // Inserted out of order, and with two keys that differ only in case, which must stay separate
    // entries.
    Console::TerminalData::CommandMap few{{_bstr_t(L"b"), nullptr}, {_bstr_t(L"A"), nullptr}, {_bstr_t(L"a"), nullptr}};
    EXPECT_EQ(std::wstring(Console::entryOfId(few, first, first)->first), L"A"); // ordinal order: A, a, b
    EXPECT_EQ(std::wstring(Console::entryOfId(few, first + 2, first)->first), L"b");
    // With fewer than 100 entries the map's own size is the limit: offset 3 of three entries is
    // already past the end.
    EXPECT_EQ(Console::entryOfId(few, first + 3, first), few.end());
}
