// Seeded, bounded mutation of the texts Zfw parses from outside (command references, document
// strings, id names): every case answers consistently and nothing crashes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Zfw/AppURL.h"
#include "Zfw/Msg.h"
#include "Zfw/TemplateObject.h"

namespace {

// Applies one to six random edits to a copy of the seed, each an insertion, a removal or a
// replacement. A removal or replacement that lands on the end changes nothing, so the result can
// equal the seed.
std::string mutated(std::mt19937& random, const std::string& seed)
{
    static const char alphabet[] = "?+\n\\/:.0123456789fileFILEMID_x \t\xff";
    std::string text = seed;
    int edits = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < edits; ++i) {
        // sizeof counts the terminating zero, so the last real symbol is at sizeof - 2. Leaving
        // the zero out keeps c_str() from cutting a mutated text short.
        char symbol = alphabet[std::uniform_int_distribution<int>(0, sizeof(alphabet) - 2)(random)];
        // The position may equal the size, where an insertion appends.
        std::size_t at = text.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            text.insert(at, 1, symbol);
            break;
        case 1:
            if (at < text.size())
                text.erase(at, 1);
            break;
        default:
            if (at < text.size())
                text[at] = symbol;
        }
    }
    return text;
}

} // namespace

TEST(ZfwParserMutation, ReferencesDocumentStringsAndIdNames)
{
    // The fixed seed repeats the same cases on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261215);
    unsigned int range = Zfw::Msg::requestWindowMessageRange("MID_MUTATION_RANGE", 20);
    for (int round = 0; round < 3000; ++round) {
        std::string url = mutated(random, "file:///C:\\scripts\\a.vbs?l12c3");
        Zfw::AppURL parsed(url.c_str());
        std::string rebuilt = std::string(parsed.getPath().c_str()) + (url.find('?') != std::string::npos ? "?" : "") +
                              parsed.getRelUrl().c_str();
        // The parser may leave out text around the path and the part after the question mark, but
        // what it returns must stand in the input unchanged and in one piece.
        EXPECT_NE(url.find(rebuilt), std::string::npos) << url;

        std::string docString = mutated(random, "\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files");
        std::string joined;
        // One field more than there are newlines: the unmutated seed has six, hence seven fields,
        // of which the first and the sixth are empty.
        unsigned int fields = 1;
        for (char c : docString)
            fields += c == '\n';
        for (unsigned int i = 0; i < fields; ++i)
            joined += (i ? "\n" : "") + std::string(Zfw::docStringField(docString, i).c_str());
        EXPECT_EQ(joined, docString);
        // The index just past the last field gives an empty string.
        EXPECT_EQ(Zfw::docStringField(docString, fields), "");

        std::string name = mutated(random, "MID_MUTATION_RANGE+7");
        unsigned int id = Zfw::Msg::requestExistingWindowMessage(name.c_str());
        // A mutated name may still be valid: "+17" is inside the block of 20. One such as "+77"
        // must not yield an id beyond it.
        if (id != 0)
            EXPECT_TRUE(id >= range && id < range + 20) << name;
    }
}
