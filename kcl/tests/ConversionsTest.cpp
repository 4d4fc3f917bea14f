// Text to number and back, formatting, hex lists, GUIDs and "_" tokens.
#include "kcl/Conversions.h"
#include "kcl/Exception.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <cstring>
#include <string>

namespace {

// The cast picks the wide form of the message. The exception must have a message, because
// std::wstring cannot be built from a null pointer.
std::wstring messageOf(const kcl::Exception& error)
{
    return static_cast<const wchar_t*>(error.message());
}

// Runs a call that must throw kcl::EConversion, checks its code and returns its text. Without an
// exception it records a failure and returns an empty text; another exception type passes through
// and fails the test that called.
template <typename Call>
std::wstring conversionFailure(Call call)
{
    try {
        call();
    } catch (const kcl::EConversion& error) {
        EXPECT_EQ(E_FAIL, error.code());
        return messageOf(error);
    }
    ADD_FAILURE() << "no kcl::EConversion";
    return {};
}

} // namespace

TEST(ToUnsigned32, ConvertsDecimalHexAndTheRunTimesClamping)
{
    struct Case {
        const wchar_t* text;
        bool stopAtDot;
        unsigned long expected;
    };
    // Two results come from the run time's rules: "-1" wraps round to 4294967295, and 99999999999
    // is clamped to that same largest value, neither being an error. "12.5" gives 12 only because
    // stopAtDot is set; the next test shows it failing without.
    const Case cases[] = {
        {L"0x1F", false, 31},        {L"0X1f", false, 31},  {L"12", false, 12},
        {L"12.5", true, 12},         {L"-1", false, 4294967295ul}, {L" 7", false, 7},
        {L"99999999999", false, 4294967295ul}, {L"0", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, kcl::toUnsigned32(c.text, c.stopAtDot)) << c.text;
        const std::wstring wide(c.text);
        // Copying character by character is enough here because the texts are plain ASCII.
        const std::string narrow(wide.begin(), wide.end());
        EXPECT_EQ(c.expected, kcl::toUnsigned32(narrow, c.stopAtDot)) << c.text;
    }
}

TEST(ToUnsigned32, FailuresNameTheTextAndErrno)
{
    // The errno shown is 0 because the number itself was read without trouble; what fails is the
    // text left over behind it, here ".5".
    EXPECT_EQ(L"Conversion error.Failed to convert 12.5 to 32-bit unsigned, errno: 0x00000000.",
              conversionFailure([] { kcl::toUnsigned32(L"12.5"); }));
    EXPECT_EQ(L"Conversion error.Failed to convert 12x to 32-bit unsigned, errno: 0x00000000.",
              conversionFailure([] { kcl::toUnsigned32("12x"); }));
    EXPECT_EQ(L"Conversion error.Converting null or empty string to 32-bit unsigned value.",
              conversionFailure([] { kcl::toUnsigned32(L""); }));
    // The cast chooses the narrow overload, since a bare nullptr would not say which character
    // type is meant.
    EXPECT_EQ(L"Conversion error.Converting null or empty string to 32-bit unsigned value.",
              conversionFailure([] { kcl::toUnsigned32(static_cast<const char*>(nullptr)); }));
}

TEST(ToSigned32, HandlesSignedHexAndDecimal)
{
    // The sign stands before the 0x prefix and applies to the value read after it.
    EXPECT_EQ(-16, kcl::toSigned32(L"-0x10"));
    EXPECT_EQ(16, kcl::toSigned32("+0x10"));
    // Unsigned-looking hex is taken as the 32-bit pattern, so 0x80000000 is the smallest long and
    // 0xFFFFFFFF is -1. The expected value is written as a difference because 2147483648 does not
    // fit a 32-bit long.
    EXPECT_EQ(static_cast<long>(-2147483647 - 1), kcl::toSigned32(L"0x80000000"));
    EXPECT_EQ(-1, kcl::toSigned32(std::wstring(L"0xFFFFFFFF")));
    EXPECT_EQ(12, kcl::toSigned32(L"+12"));
    EXPECT_EQ(-12, kcl::toSigned32(std::string("-12")));
    // Decimal text that is too large is clamped to the largest long without an error, unlike the
    // hex values above, which wrap to negative ones.
    EXPECT_EQ(2147483647, kcl::toSigned32(L"99999999999"));

    EXPECT_EQ(L"Conversion error.Failed to convert 12abc to 32-bit signed, errno: 0x00000000.",
              conversionFailure([] { kcl::toSigned32(L"12abc"); }));
    EXPECT_EQ(L"Conversion error.Failed to convert 0x to 32-bit signed, errno: 0x00000000.",
              conversionFailure([] { kcl::toSigned32("0x"); }));
    EXPECT_EQ(L"Conversion error.Converting null or empty string to 32-bit signed value.",
              conversionFailure([] { kcl::toSigned32(""); }));
}

TEST(ParseUnsigned, ChecksDigitsOfTheBase)
{
    EXPECT_NO_THROW(kcl::parseUnsigned(L"0x1F"));
    EXPECT_NO_THROW(kcl::parseUnsigned("1234"));
    // A prefix with no digits after it passes this check, although toSigned32 refuses the same
    // text.
    EXPECT_NO_THROW(kcl::parseUnsigned(L"0x"));
    // With the second argument true, hex digits are accepted without a prefix. The same "1A" fails
    // below, where the argument is left out.
    EXPECT_NO_THROW(kcl::parseUnsigned(L"1A", true));
    EXPECT_EQ(L"Conversion error.Invalid unsigned integer: 0x1G", conversionFailure([] { kcl::parseUnsigned(L"0x1G"); }));
    EXPECT_EQ(L"Conversion error.Invalid unsigned integer: 1A", conversionFailure([] { kcl::parseUnsigned("1A"); }));
    // A sign is not a digit, so "-1" is refused here even though toUnsigned32 converts it.
    EXPECT_EQ(L"Conversion error.Invalid unsigned integer: -1", conversionFailure([] { kcl::parseUnsigned(L"-1"); }));
    EXPECT_EQ(L"Conversion error.Invalid unsigned integer: null or empty input string.",
              conversionFailure([] { kcl::parseUnsigned(std::string()); }));
}

TEST(IsDigit, RespectsTheBase)
{
    EXPECT_TRUE(kcl::isDigit(L'7', 8));
    EXPECT_FALSE(kcl::isDigit('8', 8));
    // Bases 0 and -1 accept the hex digits as well, in either case.
    EXPECT_TRUE(kcl::isDigit(L'f', 0));
    EXPECT_TRUE(kcl::isDigit('F', -1));
    EXPECT_FALSE(kcl::isDigit(L'g', 16));
    EXPECT_FALSE(kcl::isDigit(' ', 0));
}

TEST(LenientParsers, ReportWhetherAnythingWasRead)
{
    long value = 0;
    EXPECT_TRUE(kcl::parseInteger(L"0x10", value));
    EXPECT_EQ(16, value);
    // Trailing text is ignored and 10 is kept, where toSigned32 would throw. The result is false
    // only when no number could be read at all, or for null.
    EXPECT_TRUE(kcl::parseInteger(L"10abc", value));
    EXPECT_EQ(10, value);
    EXPECT_TRUE(kcl::parseInteger(L"-5", value));
    EXPECT_EQ(-5, value);
    EXPECT_FALSE(kcl::parseInteger(L"abc", value));
    EXPECT_FALSE(kcl::parseInteger(nullptr, value));

    EXPECT_TRUE(kcl::parseHex(L"ff", value));
    EXPECT_EQ(255, value);
    EXPECT_FALSE(kcl::parseHex(L"xyz", value));

    struct Pair {
        const wchar_t* text;
        bool ok;
        long first;
        long second;
    };
    // Without a dot the pair still succeeds and the second number becomes -1. With a dot but
    // nothing behind it the call fails, yet 31 and 0 have already been stored. A first part beyond
    // the range of long is clamped to 0x7FFFFFFF.
    const Pair pairs[] = {
        {L"1F.3", true, 31, 3},
        {L"1F", true, 31, -1},
        {L"1F.", false, 31, 0},
        {L"FFFFFFFF.1", true, 0x7FFFFFFF, 1},
    };
    for (const Pair& p : pairs) {
        // The value 99 is a marker that shows which outputs the parser wrote.
        long first = 99, second = 99;
        EXPECT_EQ(p.ok, kcl::parseHexPair(p.text, first, second)) << p.text;
        EXPECT_EQ(p.first, first) << p.text;
        EXPECT_EQ(p.second, second) << p.text;
    }
    long first = 99, second = 99;
    EXPECT_FALSE(kcl::parseHexPair(L".3", first, second));
    // When the first part cannot be read, parsing ends there and the second output is left
    // untouched.
    EXPECT_EQ(99, second);
}

TEST(NumberToText, HexHasPrefixAndUpperCase)
{
    EXPECT_EQ("0xFF", kcl::toString(255, true));
    EXPECT_EQ("255", kcl::toString(255, false));
    EXPECT_EQ("0x0", kcl::toString(0, true));
    EXPECT_EQ(L"0xABCDEF01", kcl::toWString(0xABCDEF01ul, true));
    EXPECT_EQ("4294967295", kcl::toDecimalString(4294967295ul));
    EXPECT_EQ(L"42", kcl::toDecimalWString(42));
}

TEST(Format, UsesPlatformWidthRulesAndCutsLongOutput)
{
    // In the wide form %s takes wide text and %S narrow text; in the narrow form below it is the
    // other way round. Mixing them up would make the formatter read an argument with the wrong
    // character width.
    EXPECT_EQ(L"wide narrow 7", kcl::format(L"%s %S %d", L"wide", "narrow", 7));
    EXPECT_EQ("narrow wide", kcl::format("%s %S", "narrow", L"wide"));
    const std::wstring long_(150000, L'a');
    EXPECT_EQ(99999u, kcl::format(L"%s", long_.c_str()).size());
    // The field width of 150000 produces the long output from a single small argument. Both forms
    // keep 99999 characters and raise no error.
    EXPECT_EQ(99999u, kcl::format("%0150000d", 1).size());
}

TEST(ToHexList, PutsSixteenBytesOnALine)
{
    // The line feed opens a line instead of closing it, so even an empty list consists of one.
    EXPECT_EQ(L"\n", kcl::toHexList(nullptr, 0));
    const unsigned char two[] = {0x0A, 0xFF};
    EXPECT_EQ(L"\n0x0a, 0xff, ", kcl::toHexList(two, 2));
    unsigned char seventeen[17] = {};
    // The seventeenth byte has its own value, which shows that the break falls between index 15
    // and index 16.
    seventeen[16] = 0x11;
    std::wstring expected = L"\n";
    for (int i = 0; i < 16; ++i)
        expected += L"0x00, ";
    expected += L"\n0x11, ";
    EXPECT_EQ(expected, kcl::toHexList(seventeen, 17));
}

TEST(Guids, TextAndBytesDescribeFreshGuids)
{
    // The text is the registry form of a GUID: what StringFromGUID2 writes for it.
    const std::wstring text = kcl::createGuidString();
    GUID parsed;
    ASSERT_EQ(S_OK, IIDFromString(text.c_str(), &parsed));
    // The registry form has 38 characters with braces and hyphens, so 40 leaves room for the
    // closing NUL. Writing the parsed GUID back checks the exact spelling, which parsing alone
    // would not.
    wchar_t canonical[40];
    StringFromGUID2(parsed, canonical, 40);
    EXPECT_EQ(canonical, text);
    EXPECT_NE(text, kcl::createGuidString());

    // Starts with three bytes, so a size of 16 afterwards proves that the old content was
    // replaced.
    std::vector<unsigned char> first{1, 2, 3};
    kcl::createGuid(first);
    ASSERT_EQ(16u, first.size());
    std::vector<unsigned char> second;
    kcl::createGuid(second);
    EXPECT_NE(first, second);
    // Version 4 in the high nibble of the third field's second byte (memory order, LSB first).
    EXPECT_EQ(0x40, first[7] & 0xF0);
}

TEST(Tokens, JoinAndPopAtUnderscores)
{
    EXPECT_EQ(L"A_B", kcl::joinToken(L"A", L"B"));
    // Each call returns the part before the first underscore and removes it from the text together
    // with that underscore. When none is left, the whole rest is the token and the text ends up
    // empty.
    std::wstring text = L"A_B_C";
    EXPECT_EQ(L"A", kcl::popToken(text));
    EXPECT_EQ(L"B_C", text);
    EXPECT_EQ(L"B", kcl::popToken(text));
    EXPECT_EQ(L"C", kcl::popToken(text));
    EXPECT_EQ(L"", text);
    // A leading underscore gives an empty token while text remains, so an empty result alone does
    // not mean that the end is reached.
    text = L"_x";
    EXPECT_EQ(L"", kcl::popToken(text));
    EXPECT_EQ(L"x", text);
}
