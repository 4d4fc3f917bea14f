// The text of an engine's script error, for every mix of the parts it may leave out.
#include "ScriptErrorMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptErrorMessage, JoinsThePartsTheEngineGave)
{
    const struct {
        ScriptCore::ScriptErrorDetails details;
        const wchar_t* message;
    } cases[] = {
        {{L"Microsoft VBScript runtime error", L"Division by zero", static_cast<SCODE>(0x800a000b), 3, 7, L"x = 1 / 0"},
         L"Microsoft VBScript runtime error\nDivision by zero, Code: 0x800a000b\nLine: 3, Char: 7\nx = 1 / 0"},
        {{L"", L"Type mismatch", static_cast<SCODE>(0x800a000d), 0, 0, L""},
         L"Type mismatch, Code: 0x800a000d\nLine: 0, Char: 0"},
        {{L"Engine", L"", 0x1f, 12, 1, L"y"}, L"Engine, Code: 0x1f\nLine: 12, Char: 1\ny"},
        {{L"", L"", static_cast<SCODE>(0x80020012), 4294967295u, 2, L""}, L"80020012\nLine: 4294967295, Char: 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptCore::scriptErrorMessage(c.details), c.message);
}

} // namespace
