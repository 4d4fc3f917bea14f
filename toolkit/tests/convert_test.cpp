/*
 * Checks the text-to-number conversions of ztk::convert at the edges of each type, along with its
 * lower-level helpers for powers of ten and bit patterns. Valid texts are compared with exact
 * values, invalid ones with the kind number of the exception: 2 for a value outside the range, 3
 * for a wrong symbol, 4 for a text that ends too early.
 */
#include "ztk/convert.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ztk::convert;

// The kind alone is compared, not the message. An exception of another class is not caught here
// and fails the test.
void expect_kind(const std::function<void()>& call, unsigned long kind)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const convert::exception& e) {
        EXPECT_EQ(e.get_type(), kind);
    }
}

TEST(ZtkConvert, SignedTexts)
{
    // The negative limit is one further from zero than the positive one, so -128 converts while
    // 128 is out of range.
    EXPECT_EQ(convert::stringToInt8("-128"), -128);
    EXPECT_EQ(convert::stringToInt8("+127"), 127);
    expect_kind([] { convert::stringToInt8("128"); }, 2);
    expect_kind([] { convert::stringToInt8("12x"); }, 3);
    // A sign with no digits counts as an early end, the same kind as an empty text, not as a wrong
    // symbol.
    expect_kind([] { convert::stringToInt8("-"); }, 4);
    expect_kind([] { convert::stringToInt8(""); }, 4);
    expect_kind([] { convert::stringToInt16(" 1"); }, 3);
    // Written as a subtraction because 2147483648 does not fit a 32-bit long, so the minus sign
    // would be applied to a different type.
    EXPECT_EQ(convert::stringToInt32("-2147483648"), -2147483647L - 1);
    EXPECT_EQ(convert::stringToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(convert::stringToInt64("9223372036854775807"), INT64_MAX);
    expect_kind([] { convert::stringToInt64("9223372036854775808"); }, 2);
}

TEST(ZtkConvert, UnsignedTexts)
{
    // Letters make a text hexadecimal even without a prefix: \"1A\" is 1 * 16 + 10 = 26. Digits
    // alone stay decimal, so \"12\" is 12 while \"0x12\" is 18.
    EXPECT_EQ(convert::stringToUInt16("FFFF"), 65535);
    EXPECT_EQ(convert::stringToUInt16("10000"), 10000);
    EXPECT_EQ(convert::stringToUInt8("1A"), 26);
    EXPECT_EQ(convert::stringToUInt8("12"), 12);
    EXPECT_EQ(convert::stringToUInt8("0x12"), 18);
    expect_kind([] { convert::stringToUInt16("0x10000"); }, 2);
    expect_kind([] { convert::stringToUInt8("0x"); }, 4);
    expect_kind([] { convert::stringToUInt8("-1"); }, 3);
    expect_kind([] { convert::stringToUInt8("1g"); }, 3);
    EXPECT_EQ(convert::stringToUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(convert::stringToUInt64("0xFFFFFFFFFFFFFFFF"), UINT64_MAX);
    expect_kind([] { convert::stringToUInt64("18446744073709551616"); }, 2);
    EXPECT_EQ(convert::stringToUInt32("4294967295"), 4294967295ul);
}

TEST(ZtkConvert, FloatingTexts)
{
    EXPECT_DOUBLE_EQ(convert::stringToDouble("1.5e3"), 1500.0);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("0.250"), 0.25);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("42"), 42.0);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("-2.5E-2"), -0.025);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("3.14159265358979323846"), 3.141592653589793);
    EXPECT_DOUBLE_EQ(convert::stringToDouble("0.0"), 0.0);
    expect_kind([] { convert::stringToDouble("1e309"); }, 2);
    expect_kind([] { convert::stringToDouble("1.-5"); }, 3);
    expect_kind([] { convert::stringToDouble("1.5x"); }, 3);
    EXPECT_FLOAT_EQ(convert::stringToFloat("3.4e38"), 3.4e38f);
    expect_kind([] { convert::stringToFloat("3.5e38"); }, 2);
    // 1e-39 lies below the smallest normal float, about 1.18e-38, and is refused rather than
    // rounded to zero or stored as a subnormal.
    expect_kind([] { convert::stringToFloat("1e-39"); }, 2);
}

TEST(ZtkConvert, Helpers)
{
    // The end index is exclusive: 2 to 5 covers \"123\". An empty range gives 0, and an end of -1
    // means up to the end of the text.
    EXPECT_EQ(convert::getIntFromString("ab123cd", 2, 5), 123);
    EXPECT_EQ(convert::getIntFromString("123", 1, 1), 0);
    EXPECT_EQ(convert::getIntFromString("-45", 0, -1), -45);
    EXPECT_DOUBLE_EQ(convert::mulPow10(1.5, 2), 150.0);
    EXPECT_DOUBLE_EQ(convert::mulPow10(1.5, -1), 0.15);
    // Sign, fraction and exponent combine as -(1 + 0.5) * 10 = -15.
    EXPECT_DOUBLE_EQ(convert::composeDouble(-1, 0.5, 1), -15.0);
    // 2e308 exceeds the largest double, about 1.8e308, while 1e308 on the next line fits and must
    // not throw.
    expect_kind([] { convert::checkDoubleLimits(2, 0.0, 308); }, 2);
    convert::checkDoubleLimits(1, 0.0, 308);

    EXPECT_EQ(convert::dblToui64(1.0), 0x3FF0000000000000ull);
    EXPECT_DOUBLE_EQ(convert::ui64ToDouble(0x4000000000000000ull), 2.0);
    EXPECT_EQ(convert::flToui64(1.0f), 0x3F800000ull);
    // The upper 32 bits are ignored; the lower half 0x40000000 is the bit pattern of 2.0f.
    EXPECT_FLOAT_EQ(convert::ui64ToFloat(0xFFFFFFFF40000000ull), 2.0f);
}

} // namespace
