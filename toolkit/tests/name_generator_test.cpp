#include "ztk/name_generator.h"

#include <gtest/gtest.h>

using ztk::name_generator;

namespace {

// Opens the steps for testing.
class open_generator : public name_generator {
public:
    using name_generator::abbreviateCommonWords;
    using name_generator::constructExpression;
    using name_generator::findWord;
    using name_generator::findWords;
    using name_generator::removeVowels;
    using name_generator::truncateCommonSuffix;
};

} // namespace

TEST(NameGeneratorTest, AbbreviatesWords)
{
    struct {
        const char* word;
        unsigned int target;
        const char* expected;
    } const cases[] = {
        {"register", 20, "Reg"},
        {"registers", 20, "Regs"},       // the rest "s" begins a table word and stays
        {"registerxyz", 20, "Reg"},      // the rest "xyz" is dropped
        {"colour", 4, "colo"},           // lour -> lor, then only cut
        {"calibration", 5, "calbr"},     // tion goes, then the trailing a, then the inner i
        {"read", 4, "read"},
        {"acknowledge", 3, "ACK"},       // never reached by the halving search alone
        {"prefices", 20, "Prfx"},        // out of byte order in the table
        {"synthesize", 20, "Synth"},
    };
    const name_generator generator;
    for (const auto& c : cases)
        EXPECT_EQ(generator.abbreviateWord(c.word, c.target), c.expected) << c.word;
}

TEST(NameGeneratorTest, AbbreviatesTexts)
{
    const name_generator generator;
    EXPECT_EQ(generator.abbreviate("ReadRegisterAddress", 8), "ReRegist");
    EXPECT_EQ(generator.abbreviate("short", 5), "short");
    EXPECT_EQ(generator.abbreviate("short", 50), "short");
    EXPECT_LE(generator.abbreviate("maximum frequency of the pixel clock", 12).size(), 12u);
}

TEST(NameGeneratorTest, SplitsAndJoinsWords)
{
    open_generator generator;
    name_generator::word_list words;
    EXPECT_EQ(generator.findWords("ReadRegister", words), 2);
    EXPECT_EQ(words, (name_generator::word_list{"read", "register"}));
    generator.findWords("read_register", words);
    EXPECT_EQ(words, (name_generator::word_list{"read", "register"}));
    generator.findWords("read register", words);
    EXPECT_EQ(words, (name_generator::word_list{"read", " register"}));
    EXPECT_EQ(generator.constructExpression(words), "Read register");
    EXPECT_EQ(generator.constructExpression({"read", "", "register"}), "ReadRegister");
}

TEST(NameGeneratorTest, Steps)
{
    open_generator generator;
    ztk::string word("ed");
    generator.truncateCommonSuffix(word);
    EXPECT_EQ(word, "ed");
    word = "assumption";
    generator.truncateCommonSuffix(word);
    EXPECT_EQ(word, "assume");

    word = "beautiful";
    generator.removeVowels(word, 0);
    EXPECT_EQ(word, "betfl"); // the first two characters always stay

    EXPECT_EQ(generator.findWord("acknowledge", false), 0);
    EXPECT_EQ(generator.findWord("word", false), 127);
    EXPECT_EQ(generator.findWord("wordy", false), -1);
    EXPECT_EQ(generator.findWord("wordy", true), 127);

    const name_generator copy(generator);
    EXPECT_EQ(copy.abbreviateWord("register", 20), "Reg");
}
