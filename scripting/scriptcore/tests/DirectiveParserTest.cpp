// The header parser of AddCode on its own: which lines are directives and where the body starts.
#include "Preprocessor.h"

#include <gtest/gtest.h>

namespace {

using ScriptCore::Directive;

// One row of the table: the text, the name and argument pairs expected from it in order, and what
// must remain as the body.
struct HeaderCase {
    const char* what;
    const wchar_t* text;
    std::vector<std::pair<std::wstring, std::wstring>> directives;
    const wchar_t* body;
};

TEST(DirectiveParser, SplitsHeaderFromBody)
{
    // In the first row "#addCode  x & y \r\n" gives the argument "x & y ": the blanks before it
    // and the line end go, but the trailing blank stays.
    const HeaderCase cases[] = {
        {"blank and comment lines are dropped, leading blanks of the code too",
         L"\r\n  ' a comment\r\n#include \"a.vbs\"\r\n\t' another\r\n#addCode  x & y \r\n   Dim a\r\n",
         {{L"#include", L"\"a.vbs\""}, {L"#addCode", L"x & y "}},
         L"Dim a\r\n"},
        {"a directive after the first code line belongs to the body", L"x = 1\n#include \"a.vbs\"\n", {},
         L"x = 1\n#include \"a.vbs\"\n"},
        {"a # line without a blank yields nothing", L"#pragma\n#include\tb\nx", {{L"#include", L"b"}}, L"x"},
        {"the directive keeps its spelling", L"#Include a\n", {{L"#Include", L"a"}}, L""},
        {"a last directive line ends at the text's end", L"#include last", {{L"#include", L"last"}}, L""},
        {"a last comment line leaves no body", L"#include a\n' the end", {{L"#include", L"a"}}, L""},
        {"empty text", L"", {}, L""},
        {"only whitespace", L" \t\r\n", {}, L""},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptCore::ScriptHeader header = ScriptCore::parseDirectives(c.text, wcslen(c.text));
        // This has to be an assertion that ends the test, since the loop below indexes the parsed
        // list by the expected count.
        ASSERT_EQ(header.directives.size(), c.directives.size());
        for (std::size_t i = 0; i < c.directives.size(); ++i) {
            EXPECT_EQ(header.directives[i].name, c.directives[i].first);
            EXPECT_EQ(header.directives[i].argument, c.directives[i].second);
        }
        EXPECT_EQ(header.body, c.body);
    }
    // A null text with length zero is accepted and gives an empty body.
    EXPECT_TRUE(ScriptCore::parseDirectives(nullptr, 0).body.empty());
}

} // namespace
