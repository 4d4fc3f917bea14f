// The load is a parser of outside input: seeded, bounded mutations of a document (bytes
// changed, inserted, dropped, slices repeated, the text cut) either load, with at most the
// warning of unresolved records, or fail with exactly one message; never a crash or a hang.
#include "LoadFixture.h"

#include <random>

namespace {

using namespace loadtest;

// The rows give the mutations varied ground: a range, a quoted comma, a doubled quote (the field
// reads 7"), a decimal 16 for 0x10, a chip name the project lacks, and no final line end.
const char* const kSeed = "RegisterName,BitfieldName,RegisterAddress,Bitfield,Value,ChipID\r\n"
                          "CTRL,,0x10,,0x1F,CHIP-A\r\n"
                          "CTRL,MODE,0x10,4-7,0x3,CHIP-A\r\n"
                          "\"GAM,MA\",,0x50,,\"7\"\"\",CHIP-B\r\n"
                          "TWIN,,,3,,OLD\r\n"
                          ",EN,16,,,CHIP-A";

// Applies one to four edits, and stops early once the text is empty, because the position is taken
// modulo its size.
std::string mutated(std::string text, std::mt19937& random)
{
    static const char kSpecial[] = {',', '"', '\r', '\n', '-', '0', 'x', ' ', '\0', 'A'};
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits && !text.empty(); ++edit) {
        const size_t at = random() % text.size();
        // Half of the bytes come from the characters that matter to the parser, the rest from all
        // 256 values.
        const char byte = random() % 2 ? kSpecial[random() % sizeof kSpecial] : static_cast<char>(random() % 256);
        switch (random() % 5) {
        case 0:
            text[at] = byte;
            break;
        case 1:
            text.insert(text.begin() + static_cast<long>(at), byte);
            break;
        case 2:
            text.erase(at, 1 + random() % 8);
            break;
        case 3:
            // substr makes a copy first, so the slice may overlap the place where it goes in; it
            // is clipped at the end of the text.
            text.insert(at, text.substr(random() % text.size(), 1 + random() % 24));
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST_F(LoadTest, MutatedDocumentsLoadOrFailWithOneMessage)
{
    // The fixed seed repeats the same texts on each run, so a reported round can be reproduced.
    std::mt19937 random(20261217);
    const std::string path = file("mutated.csv");
    for (int round = 0; round < 250; ++round) {
        const std::string text = mutated(kSeed, random);
        writeFile("mutated.csv", text);
        RegisterDocument::RegisterSheet& document = newDocument(path);
        ScriptedDialogs dialogs;
        // Rounds 3, 10, 17 and so on refuse the mapping, which covers cancelling if the load asks.
        if (round % 7 == 3)
            dialogs.map = [](const auto&, const auto&, auto&) { return false; };
        const bool loaded = RegisterDocument::loadCsv(document, project(), dialogs);
        const size_t messages = dialogs.errors.size() + dialogs.warnings.size();
        if (loaded)
            EXPECT_TRUE(dialogs.errors.empty() && dialogs.warnings.size() <= 1) << round << ": " << text;
        else
            EXPECT_EQ(messages, 1u) << round << ": " << text;
        for (const std::string& entry : described(document))
            EXPECT_TRUE(entry.rfind("CHIP-A:a-", 0) == 0 || entry.rfind("CHIP-B:b-", 0) == 0) << entry;
        documents.clear();
        templates.clear();
    }
}

} // namespace
