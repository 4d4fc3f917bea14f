/*
 * Checks ztk::string, which adds searching, splitting, trimming, formatting, escaping and hashing
 * to what std::string offers. The tests are independent of each other and work on text alone. Two
 * rules run through them: null text counts as empty when a string is built, assigned or appended
 * to, but throws where an operation needs text; and some positions beyond the end are cut to the
 * length while others throw std::out_of_range.
 */
#include "ztk/string.h"

#include <gtest/gtest.h>

#include "ztk/exception.h"

namespace {

using ztk::string;

TEST(ZtkString, NullTextCountsAsEmptyWhereAllowed)
{
    EXPECT_EQ(string(static_cast<const char*>(nullptr)), "");
    // With a null pointer the length of 3 is ignored.
    EXPECT_EQ(string(static_cast<const char*>(nullptr), 3u), "");
    string s("x");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "x");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");
}

TEST(ZtkString, NullTextIsRefusedWhereTheOperationNeedsOne)
{
    string s("abc");
    try {
        // The check comes before any change, which the comparison with "abc" at the end of the
        // test confirms.
        s.replace(0, 1, static_cast<const char*>(nullptr));
        FAIL() << "no exception";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        EXPECT_EQ(e.get_message(), "Ztk Memory Exception: Null Pointer ztk::string");
    }
    EXPECT_THROW(s.trim(nullptr), ztk::memory_exception);
    EXPECT_THROW(s.format(nullptr), ztk::memory_exception);
    EXPECT_THROW(string::validate_ptr(nullptr), ztk::memory_exception);
    EXPECT_EQ(s, "abc");
}

TEST(ZtkString, Substrings)
{
    const string s("abcdef");
    // The arguments are a first position and a last one that isn't included: 1 and 3 give the
    // characters at 1 and 2. A last position beyond the end is cut to the length.
    EXPECT_EQ(s.mid(1, 3), "bc");
    EXPECT_EQ(s.mid(2, 100), "cdef");
    EXPECT_EQ(s.mid(4, 2), "ef");  // last below first: to the end
    // The first position isn't cut: 7 lies beyond the length of 6.
    EXPECT_THROW(s.mid(7, 8), std::out_of_range);
    EXPECT_EQ(s.left(10), "abcdef");
    EXPECT_EQ(s.left(2), "ab");
    EXPECT_EQ(s.right(2), "ef");
    // Unlike left(), which returns what there is, right() throws when asked for more than the
    // length.
    EXPECT_THROW(s.right(7), std::out_of_range);
}

TEST(ZtkString, WordsAndSubStrings)
{
    const string words("  alpha  beta  ");
    // Words count from 0, a run of blanks separates only once, and leading blanks make no empty
    // word. Past the last word the result is empty.
    EXPECT_EQ(words.word(0, " "), "alpha");
    EXPECT_EQ(words.word(1, " "), "beta");
    EXPECT_EQ(words.word(2, " "), "");
    EXPECT_EQ(string().word(0, " "), "");

    const string list("a;b;c");
    EXPECT_EQ(list.extract_sub_string(0, ';'), "a");
    EXPECT_EQ(list.extract_sub_string(1, ';'), "b");
    EXPECT_EQ(list.extract_sub_string(2, ';'), "c");
    // An index past the last piece gives an empty string, which looks the same as an empty piece.
    EXPECT_EQ(list.extract_sub_string(3, ';'), "");
}

TEST(ZtkString, SplitKeepsEmptyPieces)
{
    EXPECT_EQ(string("a,,b").split(",", false), (std::vector<string>{"a", "", "b"}));
    // The flag decides about empty text after the last separator: true leaves it out, false
    // returns it as a piece.
    EXPECT_EQ(string("a,").split(",", true), (std::vector<string>{"a"}));
    EXPECT_EQ(string("a,").split(",", false), (std::vector<string>{"a", ""}));
    // The separator counts as a whole; taken as single characters it would leave an empty piece in
    // the middle.
    EXPECT_EQ(string("a--b").split("--", false), (std::vector<string>{"a", "b"}));
    EXPECT_EQ(string("").split(",", true), std::vector<string>{});
}

TEST(ZtkString, SearchAndEditing)
{
    // The argument is a set of characters: the first o, at 4, comes before the w at 6. No match
    // gives -1.
    EXPECT_EQ(string("hello world").find_one_of("ow"), 4);
    EXPECT_EQ(string("hello").find_one_of("xyz"), -1);

    string r("a-b-c");
    r.remove("-");
    EXPECT_EQ(r, "abc");

    string aaaa("aaaa");
    // The matches at 0 and 2 each become one a, so "aa" remains; scanning the result again would
    // shrink it to "a".
    EXPECT_EQ(aaaa.replace("aa", "a"), "aa");  // inserted text is not scanned again
    string grow("x.y");
    // The new text contains the searched one, so a search that resumed inside it would never end.
    EXPECT_EQ(grow.replace(".", ".."), "x..y");
    EXPECT_EQ(string("abc").replace(1, 1, "XY"), "aXYc");
}

TEST(ZtkString, Trimming)
{
    string blanks("   ");
    // Nothing but blanks is the edge case, as there is no character at which the trimming could
    // stop.
    EXPECT_EQ(blanks.trim(" "), "");
    string blanks2("   ");
    EXPECT_EQ(blanks2.trim_right(" "), "");
    string padded("\t x y \r\n");
    // Only the ends are trimmed; the blank between x and y stays.
    EXPECT_EQ(padded.trim(string::ms_default_white_space_string), "x y");
    string left(" x ");
    EXPECT_EQ(left.trim_left(" "), "x ");
    EXPECT_STREQ(string::ms_default_delimeter_string, " \t\n\r[]{}(),.:;!%^&*+-=/?|");
}

TEST(ZtkString, CaseConversion)
{
    string s("MiXeD 1");
    EXPECT_EQ(s.to_lower(), "mixed 1");
    EXPECT_EQ(s.to_upper(), "MIXED 1");
}

TEST(ZtkString, Format)
{
    string s;
    EXPECT_EQ(s.format("%d-%s", 7, "x"), "7-x");
    const std::string long_text(300, 'q');
    // A format of two characters yields 300, so the room needed can't be judged from the format's
    // length.
    EXPECT_EQ(s.format("%s", long_text.c_str()), long_text);
    // A format longer than the first buffer.
    const std::string long_format(200, 'f');
    EXPECT_EQ(s.format(long_format.c_str()), long_format);
}

TEST(ZtkString, NormalizeForXml)
{
    // The ampersands that the escapes bring in must not be escaped again, or "&lt;" would become
    // "&amp;lt;".
    EXPECT_EQ(string("a<b&\"c\"").normalize_for_xml(), "a&lt;b&amp;&quot;c&quot;");
    // The apostrophe stays as it is, while tab, line feed and carriage return become character
    // references.
    EXPECT_EQ(string("'>\t\n\r").normalize_for_xml(), "'&gt;&#x9;&#xA;&#xD;");
}

TEST(ZtkString, HashAndTruncation)
{
    // One-at-a-time hash, bytes taken as signed chars.
    EXPECT_EQ(string("").hash(), 0u);
    EXPECT_EQ(string("a").hash(), 0xCA2E9442u);
    // The argument limits the hash to that many leading characters.
    EXPECT_EQ(string("abc").hash(2), string("ab").hash());
    EXPECT_NE(string("\x80").hash(), string("\x7f").hash());

    const string twenty("abcdefghijklmnopqrst");
    // A limit of 12 is made up of 4 leading characters and 8 hex digits, which hash the whole text
    // and not just the part cut off.
    const string cut = twenty.truncate_hash(12);
    ASSERT_EQ(cut.size(), 12u);
    EXPECT_EQ(cut.left(4), "abcd");
    EXPECT_EQ(cut.right(8), string().format("%08lX", twenty.hash()));
    // A limit of 8 leaves no room for text before the digits, so the string comes back whole and
    // longer than the limit. At 20 it already fits.
    EXPECT_EQ(twenty.truncate_hash(8), twenty);
    EXPECT_EQ(twenty.truncate_hash(20), twenty);
}

TEST(ZtkString, InteroperatesWithStdString)
{
    const string a("ab");
    const string joined = a + "c" + 'd' + string("e");
    EXPECT_EQ(joined, "abcde");
    const std::string plain = joined;
    EXPECT_EQ(string(plain).left(1), "a");
    EXPECT_TRUE(a < string("b"));
}

} // namespace
