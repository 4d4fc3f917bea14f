// The loader's text table: every text found at its own string while the table grows, texts
// that differ in one unit or only in length told apart, and every text visited once.
#include "vod/TextTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

using vod::SharedString;
using vod::TextTable;
using vod::xmlStringData;

namespace {

SharedString stringOf(const std::wstring& text)
{
    return std::make_shared<xmlStringData>(text, std::pmr::string(), nullptr,
                                           std::pmr::get_default_resource());
}

TEST(TextTable, FindsEveryTextAtItsStringWhileGrowing)
{
    TextTable table;  // grows many times below
    std::deque<std::wstring> texts;
    std::map<std::wstring, SharedString> strings;
    for (int i = 0; i < 5000; ++i) {
        // Shared prefixes, lengths around the hash's four-unit steps, a non-ASCII unit.
        for (const std::wstring& text : {L"c" + std::to_wstring(i), L"c" + std::to_wstring(i) + L".f",
                                         std::wstring(static_cast<size_t>(i % 11 + 1), L'\x00E9') +
                                             std::to_wstring(i)}) {
            const uint64_t hash = TextTable::hash(text);
            ASSERT_EQ(nullptr, table.find(text, hash)) << "before its insert: " << i;
            const SharedString string = stringOf(text);
            table.insert(texts.emplace_back(text), hash, string);
            strings.emplace(text, string);
        }
    }
    for (const auto& [text, string] : strings) {
        const SharedString* found = table.find(text, TextTable::hash(text));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(string, *found);
    }
    // One unit more, one less, one changed: none of them held.
    for (const std::wstring& absent : {std::wstring(L"c10x"), std::wstring(L"c"), std::wstring(L"d10")})
        EXPECT_EQ(nullptr, table.find(absent, TextTable::hash(absent)));

    size_t visited = 0;
    table.forEach([&](std::wstring_view text, const SharedString& string) {
        ++visited;
        EXPECT_EQ(strings.at(std::wstring(text)), string);
    });
    EXPECT_EQ(strings.size(), visited);
}

} // namespace
