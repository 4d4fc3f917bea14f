// The number-text parsers.
#include "NumberText.h"

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

namespace {

TEST(ParseSigned, HexadecimalAfterThePrefixDecimalOtherwise)
{
    EXPECT_EQ(CKavrel::parseSigned(L"0x1F"), 31);
    EXPECT_EQ(CKavrel::parseSigned(L"0X1f"), 31);
    // The digits add up as 1 * 65536 + 12 * 4096 + 2 * 256 = 115200.
    EXPECT_EQ(CKavrel::parseSigned(L"0x1C200"), 115200);
    EXPECT_EQ(CKavrel::parseSigned(L"-12"), -12);
    EXPECT_EQ(CKavrel::parseSigned(L" 7"), 7);
    EXPECT_EQ(CKavrel::parseSigned(L"2147483647"), 2147483647);
}

TEST(ParseSigned, TextsThatAreNotWhollyANumberThrow)
{
    // Whitespace may lead a number, as in L" 7" above, but not trail it. 2147483648 and 0x80000000
    // are the same value, one past the largest accepted.
    for (const wchar_t* text : {L"", L"12 ", L"0x", L"x1F", L"1A", L"2147483648", L"0x80000000", L"abc"}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(wcslen(text)));
        EXPECT_THROW(CKavrel::parseSigned(text), boost::bad_lexical_cast);
    }
    EXPECT_THROW(CKavrel::parseSigned(nullptr), boost::bad_lexical_cast);
}

} // namespace
