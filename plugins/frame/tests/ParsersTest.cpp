// Property text conversions and the capacity rule of text buffers.
#include "kvp/Parsers.h"
#include "kvp/Status.h"
#include "kvp/TextBuffer.h"

#include <gtest/gtest.h>

using namespace kvp;

// Pins the lenient reading: a sign may precede 0x, trailing characters are ignored, and a text
// with no digits at all gives 0. Only a null or empty text throws.
TEST(Parsers, NumberTexts)
{
    struct Case {
        const wchar_t* text;
        int64_t value;
    };
    // "0xffffffff" does not fit a signed 32-bit integer, so it shows that the result is 64 bits
    // wide. The first oversized text would give 255 if it wrapped.
    const Case cases[] = {
        {L"0x6e", 110}, {L"0X6E", 110}, {L"-5", -5}, {L"+0x10", 16}, {L"12abc", 12},
        {L"abc", 0},    {L"0x", 0},     {L"-", 0},   {L"100000", 100000},
        {L"0xffffffff", 4294967295LL},
        // Oversized texts saturate instead of wrapping round to a small value.
        {L"0x1000000000000000ff", INT64_MAX}, {L"99999999999999999999", INT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, parseNumber(c.text)) << testing::PrintToString(std::wstring(c.text));

    EXPECT_THROW(parseNumber(L""), StringNumericConversionError);
    EXPECT_THROW(parseNumber(nullptr), StringNumericConversionError);
}

// Both ends of the range are accepted, and the nearest values outside it, -1 and 256, are refused.
TEST(Parsers, NumberInRange)
{
    EXPECT_EQ(255, parseNumberInRange(L"0xff", 255));
    EXPECT_EQ(0, parseNumberInRange(L"0", 255));
    EXPECT_THROW(parseNumberInRange(L"256", 255), StringNumericConversionError);
    EXPECT_THROW(parseNumberInRange(L"-1", 255), StringNumericConversionError);
    EXPECT_THROW(parseNumberInRange(L"0x1ff", 255), StringNumericConversionError);
    // Wrapped to 64 bits this would be 255 and pass; saturated, it is far above the maximum.
    EXPECT_THROW(parseNumberInRange(L"0x1000000000000000ff", 255), StringNumericConversionError);
}

TEST(Parsers, BooleanTexts)
{
    EXPECT_TRUE(parseBoolean(L"TRUE"));
    EXPECT_TRUE(parseBoolean(L"true"));
    EXPECT_FALSE(parseBoolean(L"False"));
    // "true " fails because of its trailing space: letter case is folded, but nothing is trimmed.
    for (const wchar_t* refused : {L"1", L"yes", L"", L"true "})
        EXPECT_THROW(parseBoolean(refused), StringBooleanConversionError);
    EXPECT_THROW(parseBoolean(nullptr), StringBooleanConversionError);
}

TEST(TextBuffer, CapacityMustHoldTheTerminator)
{
    wchar_t buffer[8];
    // The filler makes any write by a refused copy visible.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(NullArgument, copyText(L"abc", buffer, 3));
    EXPECT_EQ(NullArgument, copyText(L"abc", buffer, 0));
    EXPECT_EQ(NullArgument, copyText(L"abc", nullptr, 8));
    EXPECT_EQ(L'#', buffer[0]);
    // Three characters and the terminator fill a capacity of 4 exactly.
    EXPECT_EQ(Success, copyText(L"abc", buffer, 4));
    EXPECT_STREQ(L"abc", buffer);
}
