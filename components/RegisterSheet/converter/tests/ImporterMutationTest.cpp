// Seeded random edits of valid files of each format: every import either resolves entries of
// the chip or fails with a std::exception or _com_error; nothing crashes, hangs or escapes
// as another kind of exception.
#include "ConverterFixture.h"

#include <ztk/exception.h>

#include <random>

namespace {

using namespace convtest;

using Importer = void (*)(const std::string&, const _bstr_t&, Entries&);

// Tallies for one run. A round that ends in a ztk::exception adds to neither, so the two sum to
// 300 only when there was none.
struct Outcome {
    int imported = 0;
    int failed = 0;
};

// Applies one to three random edits to a copy of the seed text. The engine is passed by reference,
// so each call continues its sequence and successive rounds get different edits.
std::string mutated(std::string text, std::mt19937& random, const std::string& alphabet)
{
    const int edits = 1 + static_cast<int>(random() % 3);
    // An earlier erase can empty the text; stopping then avoids a remainder by zero when the
    // position is picked.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = random() % text.size();
        // About one edit in four uses an arbitrary byte. The rest draw from the alphabet of
        // characters that matter to the format, which keeps more of the files close to valid.
        const char byte = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        switch (random() % 4) {
        case 0: text[at] = byte; break;
        case 1: text.insert(text.begin() + static_cast<long>(at), byte); break;
        // Removes up to 8 bytes; std::string cuts the count off at the end of the text, so a
        // position near the end is fine.
        case 2: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, text.substr(random() % text.size(), random() % 16)); // a copied run
        }
    }
    return text;
}

class ImporterMutation : public ConverterTest {
protected:
    // Imports 300 edited copies of the seed and sorts the results by how each import ended. The
    // seed itself should import cleanly, as the edits start from it every time rather than piling
    // up.
    Outcome run(Importer import, const char* name, const std::string& seed, const std::string& alphabet, unsigned seedValue)
    {
        std::mt19937 random(seedValue);
        Outcome outcome;
        const std::string path = file(name);
        for (int round = 0; round < 300; ++round) {
            const std::string text = mutated(seed, random, alphabet);
            // Overwrites the same file each round, and path names that file.
            writeFile(name, text);
            Entries entries;
            try {
                import(path, L"chipA", entries);
                ++outcome.imported;
                // An import that returns normally must have produced at least one entry, and the
                // loop below requires each one to hold a register or a bit field.
                EXPECT_FALSE(entries.empty());
                for (const DocumentConverter::EntryPtr& item : entries)
                    EXPECT_TRUE(DocumentConverter::isRegister(item->object) || DocumentConverter::isBitfield(item->object));
            } catch (const std::exception&) {
                ++outcome.failed;
            } catch (const _com_error&) {
                ++outcome.failed;
            } catch (const ztk::exception& error) {
                ADD_FAILURE() << "toolkit exception " << error.get_message().c_str() << " for " << testing::PrintToString(text);
            }
        }
        return outcome;
    }
};

TEST_F(ImporterMutation, Text3)
{
    // The seed covers a register, a bit field with "Marked:", a quoted name and a line without a
    // value. The alphabet holds separators, quotes, hex digits and the "x", ":" and "_" that the
    // line syntax treats specially.
    const Outcome outcome = run(DocumentConverter::importText3, "m.kvd",
                                "DUMMY 000 CTRL 1A RW FF\r\nDUMMY 000 MODE 1A RW Marked: 3\r\n"
                                "DUMMY 000 \"DATA HI\" 40 RW 7\r\nDUMMY 000 STATUS 1F RW\r\n",
                                " \t\r\n\"0123456789ABCDEFxM:_", 3);
    // More than 10 of the 300 rounds must end each way. Otherwise the edits would exercise just
    // the success path or just the failure path, and the test would show little.
    EXPECT_GT(outcome.imported, 10);
    EXPECT_GT(outcome.failed, 10);
}

TEST_F(ImporterMutation, Xml5)
{
    // The "A&amp;B" register names nothing in chipA, but an edit to its reference can leave a bare
    // "&" and so lead the importer into its second reading.
    const Outcome outcome = run(DocumentConverter::importXml5, "m.Kavrel",
                                "<?xml version=\"1.0\"?><KavrelDocument>"
                                "<register><name>CTRL</name><address>26</address><type>0</type><saved_value>1</saved_value></register>"
                                "<register><name>mode</name><address>0x1A</address><type>1</type></register>"
                                "<register><name>A&amp;B</name><address>31</address><type>0</type></register>"
                                "</KavrelDocument>",
                                "<>/&;#=\"' x0123456789", 5);
    EXPECT_GT(outcome.imported, 10);
    EXPECT_GT(outcome.failed, 10);
}

TEST_F(ImporterMutation, Xml6)
{
    // Registers are named here by UID instead of by address and name. The values come in decimal
    // and hexadecimal form, and rData has no value property at all.
    const Outcome outcome = run(DocumentConverter::importXml6, "m.Registers-Kavrel6",
                                "<RegisterSheet><Registers>"
                                "<R Register_UID=\"rCtrl\"><Property Name=\"Value\">12</Property></R>"
                                "<R Register_UID=\"rStatus\"><Property Name=\"Value\">0x0C</Property></R>"
                                "<R Register_UID=\"rData\"/></Registers></RegisterSheet>",
                                "<>/&;#=\"' x0123456789rOthe", 7);
    EXPECT_GT(outcome.imported, 10);
    EXPECT_GT(outcome.failed, 10);
}

} // namespace
