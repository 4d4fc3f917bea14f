// The command line's tokens: a case table of the language's rules, and a seeded run of mutated
// lines that must each give well-formed tokens.
#include <gtest/gtest.h>

#include "CommandParser.h"

#include <random>
#include <string>
#include <vector>

using Console::CommandParser;

namespace {

// The tokens as "kind:text" words joined by "|".
std::string tokensOf(const std::string& line)
{
    const CommandParser parsed(line);
    std::string text;
    for (const CommandParser::Token& token : parsed.tokens())
        text += (text.empty() ? "" : "|") + std::to_string(token.kind) + ":" + token.text;
    return text;
}

} // namespace

TEST(ConsoleCommandParserTest, CutsLinesIntoTokens)
{
    const std::string longest(1023, 'x');
    const std::string tooLong(1024, 'y');
    struct Case {
        std::string line;
        std::string tokens;
    };
    const Case cases[] = {
        // Nothing to run.
        {"", ""},
        {" \t\r\n ", ""},
        {"// comment", ""},
        {"  \t// comment after blanks", ""},
        // Words and blanks.
        {"cmd", "0:cmd"},
        {"cmd a  b", "0:cmd|1:a|1:b"},
        {"\tcmd\ta\r\n", "0:cmd|1:a"},
        // ">" marks the following tokens as output files, only where a token would start.
        {"cmd a > out.hex", "0:cmd|1:a|2:out.hex"},
        {"cmd a >out.hex", "0:cmd|1:a|2:out.hex"},
        {"cmd a>b c", "0:cmd|1:a>b|1:c"},
        {"cmd a > f > g h", "0:cmd|1:a|2:f|2:g|2:h"},
        {"> f g", "0:f|2:g"},
        // Quotes.
        {"cmd \"a b\" c", "0:cmd|1:a b|1:c"},
        {"cmd \"\" c", "0:cmd|1:|1:c"},
        {"cmd \"a > // b\"", "0:cmd|1:a > // b"},
        {"cmd \"x\"y", "0:cmd|1:x|1:y"},
        {"cmd ab\"cd", "0:cmd|1:ab\"cd"},
        {"cmd a \"unclosed b c", "0:cmd|1:a"},
        {"cmd > \"out file\"", "0:cmd|2:out file"},
        // Comments end the line, also inside a word.
        {"cmd a // b c", "0:cmd|1:a"},
        {"cmd a//b c", "0:cmd|1:a"},
        // The longest token stays; a longer one drops itself and the rest.
        {"cmd " + longest + " z", "0:cmd|1:" + longest + "|1:z"},
        {"cmd a " + tooLong + " z", "0:cmd|1:a"},
        {"cmd \"" + tooLong + "\" z", "0:cmd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line.substr(0, 60);
}

TEST(ConsoleCommandParserTest, LongLinesKeepEveryToken)
{
    // 10000 characters, as the command input takes them: nothing is cut at 1024 bytes.
    std::string line = "cmd";
    int words = 0;
    while (line.size() < 10000) {
        line += " w" + std::to_string(words);
        ++words;
    }
    const CommandParser parsed(line);
    ASSERT_EQ(parsed.tokens().size(), static_cast<size_t>(words) + 1);
    EXPECT_EQ(parsed.tokens().back().text, "w" + std::to_string(words - 1));
}

TEST(ConsoleCommandParserTest, MutatedLinesGiveWellFormedTokens)
{
    std::mt19937 random(20240611);
    const std::string pieces[] = {" ", "\t", "\r\n", "\"", ">", "/", "//", "a", "Reg", "=", ".", ":", "0x1F", "\xE9"};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i) {
            if (random() % 50 == 0)
                line += std::string(std::uniform_int_distribution<int>(900, 1200)(random), 'L');
            else
                line += pieces[random() % std::size(pieces)];
        }
        const CommandParser parsed(line);
        bool marked = false;
        for (size_t i = 0; i < parsed.tokens().size(); ++i) {
            const CommandParser::Token& token = parsed.tokens()[i];
            ASSERT_LE(token.text.size(), CommandParser::kMaxTokenLength) << line;
            if (i == 0) {
                ASSERT_EQ(token.kind, CommandParser::CommandName) << line;
                continue;
            }
            ASSERT_TRUE(token.kind == CommandParser::Parameter || token.kind == CommandParser::OutputFile) << line;
            // Once a marker was seen, it holds for the rest of the line.
            ASSERT_FALSE(marked && token.kind != CommandParser::OutputFile) << line;
            marked = marked || token.kind == CommandParser::OutputFile;
        }
    }
}
