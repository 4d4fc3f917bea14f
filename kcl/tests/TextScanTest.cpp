// The text scanners: what each parser takes, where it leaves next, and what it refuses.
#include "kcl/TextScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a parser of one destination gives: the text read, or "<fail>", and the rest after next.
struct Scan {
    std::string value;
    std::string rest;
    // Both fields take part, so a case fails when the text read is right but next stops in the
    // wrong place.
    bool operator==(const Scan&) const = default;
};

// gtest finds this overload through the argument's namespace and prints the fields between
// brackets, which makes trailing blanks in rest visible.
std::ostream& operator<<(std::ostream& out, const Scan& scan)
{
    return out << '[' << scan.value << "|" << scan.rest << ']';
}

// A refusal must also leave next alone: had the parser moved it before failing, rest would show
// other text than the marker.
const Scan kFail{"<fail>", "<untouched>"};

template <class Parse>
Scan scan(const char* text, Parse parse)
{
    static const char kUntouched[] = "<untouched>";
    const char* next = kUntouched;
    std::string value;
    // On failure the value written by the parser is dropped and only next is checked.
    if (!parse(text, value, &next))
        return {"<fail>", next};
    return {value, next};
}

// size is what the parser is told, not what the buffer holds, so it must not exceed 16.
Scan token(const char* text, unsigned size = 16)
{
    return scan(text, [size](const char* t, std::string& value, const char** next) {
        // The filler shows whether the parser ends its output itself: for the empty quoted token
        // the expected value is empty, not "garbage".
        char buffer[16] = "garbage";
        const bool ok = kcl::parseToken(t, buffer, size, next);
        value = buffer;
        return ok;
    });
}

Scan identifier(const char* text)
{
    return scan(text, [](const char* t, std::string& value, const char** next) {
        // Room for seven characters and the NUL, which is why "toolongname" with its eleven is
        // refused.
        char buffer[8] = "";
        const bool ok = kcl::parseIdentifier(t, buffer, sizeof buffer, next);
        value = buffer;
        return ok;
    });
}

template <class Number, class Parse>
Scan number(const char* text, Parse parse)
{
    return scan(text, [parse](const char* t, std::string& value, const char** next) {
        // A start value that no case expects, so a parser that reports success without storing a
        // number is noticed.
        Number n = 7;
        const bool ok = parse(t, next, &n);
        value = std::to_string(n);
        return ok;
    });
}

TEST(TextScan, Tokens)
{
    EXPECT_EQ((Scan{"DUMMY", " 000"}), token("  DUMMY 000"));
    // The closing quote is consumed, while the blank after it stays in the rest.
    EXPECT_EQ((Scan{"a b", " rest"}), token("\t\"a b\" rest"));
    EXPECT_EQ((Scan{"", "x"}), token("\"\"x"));
    EXPECT_EQ((Scan{"x\"y", ""}), token("x\"y"));       // a quote inside a token is data
    EXPECT_EQ(kFail, token(" \t\r\n"));                 // blanks only
    EXPECT_EQ(kFail, token("\"open"));                  // no closing quote
    EXPECT_EQ((Scan{"abc", ""}), token("abc", 4));      // exactly fits with its NUL
    EXPECT_EQ(kFail, token("abcd", 4));
    // Quotes take no room in the buffer, but the four letters and the NUL need five.
    EXPECT_EQ(kFail, token("\"abcd\"", 4));

    const char* text = " skipped next";
    const char* next = nullptr;
    EXPECT_TRUE(kcl::parseToken(text, nullptr, 0, &next)); // no destination: only moves next
    EXPECT_STREQ(" next", next);
}

TEST(TextScan, IdentifiersCharsAndKeyword)
{
    EXPECT_EQ((Scan{"_a1", "+b"}), identifier(" _a1+b"));
    EXPECT_EQ(kFail, identifier("1a"));
    EXPECT_EQ(kFail, identifier("toolongname"));

    const char* next = nullptr;
    EXPECT_TRUE(kcl::parseChar("  x=", 'X', &next));
    EXPECT_STREQ("=", next);
    // The end of the text does not count as a match for a NUL character.
    EXPECT_FALSE(kcl::parseChar("  ", '\0', &next));

    for (const char* text : {"Marked: FF", " \tmarked:FF", "MARKED: FF"}) {
        next = nullptr;
        EXPECT_TRUE(kcl::parseMarkedKeyword(text, &next)) << text;
        // next stands right after the colon, so the blank before FF is still unread.
        EXPECT_STREQ(strchr(text, ':') + 1, next);
    }
    for (const char* text : {"Marked FF", "Marke", "", "xMarked:"})
        EXPECT_FALSE(kcl::parseMarkedKeyword(text, &next)) << text;
}

TEST(TextScan, Numbers)
{
    const auto decimal = [](const char* t) { return number<unsigned>(t, kcl::parseDecimal); };
    const auto hex = [](const char* t) { return number<unsigned>(t, kcl::parseHex); };
    const auto any = [](const char* t) { return number<unsigned>(t, kcl::parseNumber); };
    const auto real = [](const char* t) { return number<double>(t, kcl::parseReal); };

    EXPECT_EQ((Scan{"12", ".5"}), decimal(" 12.5"));
    EXPECT_EQ((Scan{"12", " x"}), decimal("12 x"));
    EXPECT_EQ(kFail, decimal("12ab"));
    EXPECT_EQ(kFail, decimal("12_"));
    // 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ((Scan{"705032704", ""}), decimal("5000000000")); // 32-bit wrap, no check

    EXPECT_EQ((Scan{"31", ","}), hex("0x1F,"));
    EXPECT_EQ((Scan{"171", ""}), hex(" 0XaB"));
    // The next cases show that the 0x prefix is required and that a letter or underscore right
    // after the digits refuses the whole number.
    EXPECT_EQ(kFail, hex("   "));
    EXPECT_EQ(kFail, hex("1F"));
    EXPECT_EQ(kFail, hex("0x1G"));
    EXPECT_EQ(kFail, hex("0x1_"));

    EXPECT_EQ((Scan{"31", ""}), any("0x1F")); // the decimal try stops at the x
    EXPECT_EQ((Scan{"26", " "}), any("26 "));
    // Both tries fail: the decimal one at the x, the hexadecimal one for lack of digits.
    EXPECT_EQ(kFail, any("0x"));
    EXPECT_EQ(kFail, any("0x1G"));

    double value = 0;
    EXPECT_TRUE(kcl::parseReal(".5", nullptr, &value));
    EXPECT_DOUBLE_EQ(0.5, value);
    EXPECT_TRUE(kcl::parseReal("1.2.3", nullptr, &value)); // further dots are skipped
    EXPECT_DOUBLE_EQ(1.23, value);
    // Neither an exponent nor a sign is taken.
    EXPECT_EQ(kFail, real("1.5e3"));
    EXPECT_EQ(kFail, real("-1"));
}

TEST(TextScan, CharacterClassesBlanksAndCase)
{
    EXPECT_TRUE(kcl::equalsNoCase("Marked", "mARKED"));
    EXPECT_FALSE(kcl::equalsNoCase("Mark", "Marked"));
    // The two bytes differ by 0x20, just as 'a' and 'A' do, so folding by that bit alone would
    // wrongly match them.
    EXPECT_FALSE(kcl::equalsNoCase("\xe9", "\xc9")); // only a-z and A-Z fold
    EXPECT_TRUE(kcl::startsEqualNoCase("ABCdef", "abcXYZ", 3));
    EXPECT_FALSE(kcl::startsEqualNoCase("ab", "ab", 3)); // both end before the count

    // A writable array, because makeUpper changes the text in place.
    char text[] = "mixed_Case 1\xe9";
    kcl::makeUpper(text);
    EXPECT_STREQ("MIXED_CASE 1\xe9", text);

    const char* next = nullptr;
    kcl::skipBlanks(" \t\r\nx", &next);
    EXPECT_STREQ("x", next);
    kcl::skipBlanks("  ", nullptr);
    EXPECT_FALSE(kcl::skipBlankRun("x ", &next));
    // next still points into the earlier text; had it been set to the new one, it would read "x "
    // with a blank.
    EXPECT_STREQ("x", next);
    EXPECT_TRUE(kcl::skipBlankRun("\t y", &next));
    EXPECT_STREQ("y", next);
    EXPECT_TRUE(kcl::isRestBlank(" \r\n\t"));
    EXPECT_FALSE(kcl::isRestBlank(" .\n"));

    EXPECT_TRUE(kcl::isHexDigit('f') && kcl::isHexDigit('F') && !kcl::isHexDigit('g'));
    EXPECT_TRUE(kcl::isIdentifierStart('_') && !kcl::isIdentifierStart('1') && kcl::isIdentifierChar('1'));
    EXPECT_TRUE(kcl::isDot('.') && !kcl::isLetter('\xe9') && !kcl::isBlank('\v'));
}

} // namespace
