/*
 * Checks the control library's wide string class through its public methods: ordering, replacing,
 * splitting into lines, searching, editing in place, taking substrings and converting to and from
 * ANSI. Each case builds its own strings, calls a method and compares the whole result with
 * convertToWide(), so a stray unit at either end shows up too. Searches hand their position back
 * through reference arguments, and several checks reuse that position, so the order of the calls
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "zfw/ctrl/String.h"

using Zfw::Ctrl::string;

namespace {

// The length comes from std::wstring, so the text must not be null and ends at its first zero
// unit.
string w(const wchar_t* text) { return string(std::wstring(text)); }

} // namespace

TEST(CtrlString, OrdersByUnitsWithPrefixesAndEmpties)
{
    // The last pair holds only if units compare as unsigned: 0xFF00 is above 'a' (0x61), while a
    // signed 16-bit reading would make it -256 and turn the answer round.
    struct Case { const wchar_t* a; const wchar_t* b; bool less; } cases[] = {
        {L"abc", L"abd", true}, {L"abd", L"abc", false}, {L"ab", L"abc", true}, {L"abc", L"ab", false},
        {L"", L"a", true},      {L"", L"", false},       {L"a", L"a", false},   {L"\xFF00", L"a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w(c.a) < w(c.b), c.less) << "'" << string(w(c.a)).convertToANSI() << "'";
}

TEST(CtrlString, ReplaceNeverRescansItsReplacement)
{
    // Each of the three letters becomes two, six in all. A search that went back into the inserted
    // "aa" would find new matches without end.
    string s = w(L"aaa");
    s.replace(L"a", 1, L"aa", 2);
    EXPECT_EQ(s.convertToWide(), L"aaaaaa");

    string unchanged = w(L"ab");
    unchanged.replace(L"abc", 3, L"x", 1); // pattern longer than the string
    unchanged.replace(nullptr, 1, L"x", 1);
    EXPECT_EQ(unchanged.convertToWide(), L"ab");
}

TEST(CtrlString, ReplaceTwoFragmentsReplacesEachGivenPattern)
{
    string both = w(L"a-b+c");
    both.replaceTwoFragments(L"-", 1, L"minus", 5, L"+", 1, L"plus", 4);
    EXPECT_EQ(both.convertToWide(), L"aminusbplusc");

    // A null pattern of length 0 is skipped, and an empty replacement deletes the "+". The next
    // case shows that a non-null pattern of length 0 is skipped as well.
    string secondOnly = w(L"a-b+c");
    secondOnly.replaceTwoFragments(nullptr, 0, nullptr, 0, L"+", 1, L"", 0);
    EXPECT_EQ(secondOnly.convertToWide(), L"a-bc");

    string firstOnly = w(L"a-b+c");
    firstOnly.replaceTwoFragments(L"-", 1, L"=", 1, L"", 0, nullptr, 0);
    EXPECT_EQ(firstOnly.convertToWide(), L"a=b+c");
}

TEST(CtrlString, CountsAndSplitsLinesAtCrLfAndCrLf)
{
    // The count is the number of breaks plus one, with CR LF taken as a single break, so an empty
    // text still has one line.
    EXPECT_EQ(w(L"a\rb").getSubstrings(), 2u);
    EXPECT_EQ(w(L"a\r\nb").getSubstrings(), 2u);
    EXPECT_EQ(w(L"a\rb\nc").getSubstrings(), 3u);
    EXPECT_EQ(w(L"a\n\rb").getSubstrings(), 3u); // LF CR is two breaks
    EXPECT_EQ(w(L"").getSubstrings(), 1u);

    string text = w(L"a\r\nb");
    // The length alone bounds a line. Index 0 gives three units, 'a', CR and LF, and an index past
    // the last line gives null and 0.
    const wchar_t* ptr = nullptr;
    unsigned long len = 0;
    text.getSubstring(0, ptr, len);
    EXPECT_EQ(std::wstring(ptr, len), L"a\r\n"); // with its break
    text.getSubstring(1, ptr, len);
    EXPECT_EQ(std::wstring(ptr, len), L"b");
    text.getSubstring(2, ptr, len);
    EXPECT_EQ(ptr, nullptr);
    EXPECT_EQ(len, 0u);
}

TEST(CtrlString, SearchesWithAndWithoutCase)
{
    string text = w(L"Hello world");
    EXPECT_TRUE(text.isSubTextExist(w(L"WORLD"), false));
    EXPECT_FALSE(text.isSubTextExist(w(L"WORLD"), true));
    EXPECT_EQ(text.convertToWide(), L"Hello world"); // the search upper-cases copies

    // pos is both the start and the result: the "o" at 4 moves it to 5, from where the next search
    // finds the "o" at 7. The odd 99 shows that found is really written.
    unsigned long pos = 0, found = 99;
    bool more = false;
    ASSERT_TRUE(text.findSubTextForward(w(L"o"), pos, found, true, more));
    EXPECT_EQ(found, 4u);
    EXPECT_EQ(pos, 5u);
    EXPECT_TRUE(more);
    ASSERT_TRUE(text.findSubTextForward(w(L"o"), pos, found, true, more));
    EXPECT_EQ(found, 7u);
    pos = 9;
    EXPECT_FALSE(text.findSubTextForward(w(L"lds"), pos, found, true, more)); // does not fit
    EXPECT_EQ(pos, 9u);

    pos = 10; // the last index: a match ending exactly at the end
    ASSERT_TRUE(text.findSubTextBackward(w(L"ld"), pos, found, true, more));
    EXPECT_EQ(found, 9u);
    EXPECT_EQ(pos, 8u);
    EXPECT_TRUE(more);
    pos = 4;
    ASSERT_TRUE(text.findSubTextBackward(w(L"HE"), pos, found, false, more));
    EXPECT_EQ(found, 0u);
    EXPECT_FALSE(more);
    // Only one unit lies at or before index 0, too few for "He". On the next line an empty pattern
    // counts as not found.
    pos = 0;
    EXPECT_FALSE(text.findSubTextBackward(w(L"He"), pos, found, true, more)); // pos + 1 < size
    EXPECT_FALSE(text.findSubText(string(), pos, found, true, false, more));
}

TEST(CtrlString, FindsUnitsAndSets)
{
    // The commas are at 1 and 5 and the size is 6. A backward search from 6 fails instead of
    // starting at the last unit, where it would find a comma.
    string text = w(L"a,b;c,");
    EXPECT_EQ(text.findWChar(L','), 1);
    EXPECT_EQ(text.findWChar(2, L','), 5);
    EXPECT_EQ(text.findWChar(6, L','), -1);
    EXPECT_EQ(text.findWCharBackward(4, L','), 1);
    EXPECT_EQ(text.findWCharBackward(6, L','), -1);
    EXPECT_EQ(text.find_one_of(w(L";,")), 1);
    EXPECT_EQ(text.find_one_of(2, w(L";")), 3);
    EXPECT_EQ(text.find_one_of(0, w(L"x")), -1);
}

TEST(CtrlString, EditsInPlace)
{
    string s = w(L"a\tb\r\nc\rd");
    s.replaceSLASH_N_R_T();
    EXPECT_EQ(s.convertToWide(), L"a b\nc\rd");

    string e = w(L"abcdef");
    e.erase(1, 2);
    EXPECT_EQ(e.convertToWide(), L"adef");
    // The text has four units and 3 + 2 is 5, so the whole call is ignored; even the 'f' at index
    // 3 stays.
    e.erase(3, 2); // past the end: nothing
    EXPECT_EQ(e.convertToWide(), L"adef");
    e.left(2);
    EXPECT_EQ(e.convertToWide(), L"ad");
    // left(5) on two units changes nothing, and an insert position past the end appends.
    e.left(5);
    e.insert(1, L'x');
    e.insert(99, L'z');
    EXPECT_EQ(e.convertToWide(), L"axdz");
    // The argument is a set of units, not a run: "xz" occurs nowhere in "axdz", yet both letters
    // go.
    e.remove(w(L"xz"));
    EXPECT_EQ(e.convertToWide(), L"ad");
    e.toUpperCase();
    EXPECT_EQ(e.convertToWide(), L"AD");
    e += e; // appending to itself doubles it
    EXPECT_EQ(e.convertToWide(), L"ADAD");
    e += string();
    EXPECT_EQ((e + w(L"!")).convertToWide(), L"ADAD!");
}

TEST(CtrlString, SubstringsAndEmptiness)
{
    string source = w(L"abcdef");
    EXPECT_EQ(string(source, 2, 3).convertToWide(), L"cde");
    EXPECT_EQ(string(source, 4, 100).convertToWide(), L"ef");
    // The count is cut to the five units left. Read as a signed 32-bit number it would be
    // negative.
    EXPECT_EQ(string(source, 1, 0x80000000UL).convertToWide(), L"bcdef");
    EXPECT_TRUE(string(source, 6, 1).empty());
    EXPECT_TRUE(string(source, 1, 0).empty());

    // An empty string has no buffer at all, so data() is null and not a pointer to a terminator.
    string empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_TRUE(empty.convertToWide().empty());
    source.clear();
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_TRUE(string::ms_EMPTY_STRING.empty());
    EXPECT_EQ(string::ms_NEW_LINE_SYMBOLS_STRING.convertToWide(), L"\n\r");
    EXPECT_EQ(string::ms_NPOS_FFFFFFFF, -1);
}

TEST(CtrlString, AnsiRoundTripOfANonAsciiCharacter)
{
    string wide = string(ztk::string("caf\xE9"));
    ASSERT_EQ(wide.size(), 4u);
    wchar_t expected = 0;
    // The expected unit is asked of the process's own code page, so the test holds on systems
    // where 0xE9 is another character.
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &expected, 1);
    EXPECT_EQ(wide[3], expected);
    if (GetACP() == 1252)
        EXPECT_EQ(wide[3], L'\u00E9');
    EXPECT_EQ(wide.convertToANSI(), ztk::string("caf\xE9"));
    EXPECT_EQ(wide.lastSymbolANSI(), '\xE9');
    EXPECT_EQ(wide.middleSymbolANSI(0), 'c');

    string assigned;
    assigned = "x\xE9";
    EXPECT_EQ(static_cast<ztk::string>(assigned), ztk::string("x\xE9"));
}
