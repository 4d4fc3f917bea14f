/*
 * Exercises the conversions of a variant, a value that holds one of several types and converts on
 * a cast. A failed cast throws an exception whose type number tells text that cannot be parsed (1)
 * from a value out of range (2), and the helper template checks that number. The accepted text
 * differs by target type, so the same string can pass for one integer type and fail for another.
 * The last tests cover comparison, which is built on these conversions, and ownership of the text.
 */
#include "ztk/variant.h"

#include <gtest/gtest.h>

namespace {

using ztk::variant;

// Passes only if the cast to T throws with this kind; another exception type leaves the helper and
// fails the calling test.
template <class T>
void expect_kind(const variant& v, unsigned long kind)
{
    try {
        (void)static_cast<T>(v);
        ADD_FAILURE() << "no exception";
    } catch (const variant::exception& e) {
        EXPECT_EQ(e.get_type(), kind);
    }
}

TEST(ZtkVariant, IntegerRangesAreChecked)
{
    expect_kind<unsigned char>(variant(300L), 2);
    expect_kind<unsigned long>(variant(-1L), 2);
    expect_kind<signed char>(variant(255L), 2);
    expect_kind<long>(variant(0x80000000ul), 2);  // unsigned to signed: below 2^31
    expect_kind<short>(variant(40000.0), 2);
    EXPECT_EQ(static_cast<signed char>(variant(-128L)), -128);
    EXPECT_EQ(static_cast<unsigned short>(variant(static_cast<unsigned char>(200))), 200);
    EXPECT_EQ(static_cast<long>(variant(-2.9)), -2);  // truncated toward zero
    EXPECT_EQ(static_cast<long long>(variant(0xFFFFFFFFul)), 0xFFFFFFFFLL);
    EXPECT_EQ(static_cast<unsigned long>(variant(true)), 1ul);
    EXPECT_EQ(static_cast<long>(variant()), 0);
}

TEST(ZtkVariant, FloatingToUnsignedRefusesWhatWouldWrap)
{
    expect_kind<unsigned char>(variant(-5.0), 2);
    expect_kind<unsigned char>(variant(256.0), 2);
    // The fraction is cut off before the value is stored, so 255.9 still fits while 256.0 does
    // not, and -0.5 becomes 0.
    EXPECT_EQ(static_cast<unsigned char>(variant(255.9)), 255);
    EXPECT_EQ(static_cast<unsigned char>(variant(-0.5)), 0);
    // This is 2 to the power 63, one more than the largest long long, and a double holds it
    // exactly.
    expect_kind<long long>(variant(9223372036854775808.0), 2);
}

TEST(ZtkVariant, StringsToBool)
{
    expect_kind<bool>(variant("Yes"), 1);
    EXPECT_TRUE(static_cast<bool>(variant("TRUE")));
    EXPECT_TRUE(static_cast<bool>(variant("1")));
    EXPECT_FALSE(static_cast<bool>(variant("0")));
    EXPECT_FALSE(static_cast<bool>(variant("False")));
    EXPECT_TRUE(static_cast<bool>(variant(0.5)));
    EXPECT_FALSE(static_cast<bool>(variant()));
}

TEST(ZtkVariant, StringsToIntegers)
{
    EXPECT_EQ(static_cast<unsigned long>(variant("0x1F")), 31ul);
    // For unsigned long the digits are read as hexadecimal even without the prefix.
    EXPECT_EQ(static_cast<unsigned long>(variant("1F")), 31ul);
    EXPECT_EQ(static_cast<long>(variant("-5")), -5);
    expect_kind<long>(variant("2147483648"), 1);  // range failures of the strict parsers are kind 1
    expect_kind<long>(variant("5x"), 1);
    // A minus sign is refused for long long, although long accepts the same text.
    expect_kind<long long>(variant("-5"), 1);
    EXPECT_EQ(static_cast<long long>(variant("123456789012")), 123456789012LL);
    expect_kind<long long>(variant("99999999999999999999"), 2);  // not silently the largest value
    // The narrow types read the leading number and ignore the rest, where long refuses "5x".
    EXPECT_EQ(static_cast<short>(variant("12abc")), 12);
    EXPECT_EQ(static_cast<unsigned char>(variant("0x10")), 16);
    expect_kind<short>(variant("abc"), 1);
    expect_kind<signed char>(variant("200"), 2);
    EXPECT_EQ(static_cast<ztk::color_ref>(variant("0xFF")).get_value(), 0xFFul);
}

TEST(ZtkVariant, TextForms)
{
    EXPECT_EQ(static_cast<ztk::string>(variant(2.5)), "2.5");
    EXPECT_EQ(static_cast<ztk::string>(variant(true)), "true");
    EXPECT_EQ(static_cast<ztk::string>(variant(-7L)), "-7");
    EXPECT_EQ(static_cast<ztk::string>(variant(ztk::color_ref(1, 0, 0))), "1");
    EXPECT_EQ(static_cast<ztk::string>(variant()), "");
    EXPECT_EQ(static_cast<ztk::string>(variant("abcdef", 3)), "abc");
    // A null pointer gives an empty text whatever length comes with it.
    EXPECT_EQ(static_cast<ztk::string>(variant(static_cast<const char*>(nullptr), 3)), "");
}

TEST(ZtkVariant, StringsToFloatingPoint)
{
    EXPECT_DOUBLE_EQ(static_cast<double>(variant("1.5e3xyz")), 1500.0);
    expect_kind<double>(variant("x1"), 1);
    // The text is a well-formed number, so this is a range failure and not a parse failure.
    expect_kind<double>(variant("1e999"), 2);
    expect_kind<float>(variant(1e300), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(variant(2.5)), 2.5f);
}

TEST(ZtkVariant, CheckConversionAndComparison)
{
    EXPECT_FALSE(variant("maybe").check_conversion(variant::vt_bool));
    EXPECT_TRUE(variant(5L).check_conversion(variant::vt_bool));
    EXPECT_TRUE(variant(5L).check_conversion(variant::vt_long));
    EXPECT_FALSE(variant(300L).check_conversion(variant::vt_uint8));

    EXPECT_TRUE(variant() == variant());
    // An empty variant converts to 0 but does not equal it; emptiness is compared before any
    // conversion.
    EXPECT_FALSE(variant() == variant(0L));
    EXPECT_FALSE(variant(0L) == variant());
    // The left operand's type decides how the two are compared, so swapping them can change the
    // result: "01" equals 1 as a number but not as text.
    EXPECT_TRUE(variant(1L) == variant("1"));        // the string converts to long
    EXPECT_FALSE(variant("1") == variant(1L) && variant("01") == variant(1L));
    EXPECT_TRUE(variant("1") == variant(1L));        // compared as texts
    EXPECT_FALSE(variant("01") == variant(1L));
    EXPECT_THROW((void)(variant(1L) == variant("x")), variant::exception);
}

TEST(ZtkVariant, CopiesOwnTheirStrings)
{
    variant a("text");
    variant b(a);
    a = variant(3L);
    EXPECT_EQ(a.type(), variant::vt_long);
    EXPECT_EQ(static_cast<ztk::string>(b), "text");
    // Self-assignment must keep the text; releasing the old string before copying would lose it.
    b = b;
    EXPECT_EQ(static_cast<ztk::string>(b), "text");
    EXPECT_EQ(b.type(), variant::vt_string);
}

} // namespace
