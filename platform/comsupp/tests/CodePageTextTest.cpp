// The conversions between UTF-16 and the ANSI code page that comsupp, ZXml and the chip database
// share.
#include "CodePageText.h"

#include <windows.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using comsupp::BestFit;

namespace {

// The cases of a particular code page run only where the prefix has it.
bool westernCodePage()
{
    return GetACP() == 1252;
}

} // namespace

TEST(CodePageText, EmptyAndAsciiTextsKeepEveryCharacter)
{
    EXPECT_EQ("", comsupp::toAnsi(L"", BestFit::refused));
    EXPECT_EQ(L"", comsupp::fromAnsi(""));
    const std::wstring wide(L"Reg\0ister 0x1F\x7F", 16);
    const std::string ansi("Reg\0ister 0x1F\x7F", 16);
    EXPECT_EQ(ansi, comsupp::toAnsi(wide, BestFit::allowed));
    EXPECT_EQ(ansi, comsupp::toAnsi(wide, BestFit::refused));
    EXPECT_EQ(wide, comsupp::fromAnsi(ansi));
    EXPECT_TRUE(comsupp::isAscii(wide));
    EXPECT_TRUE(comsupp::isAscii(ansi));
    EXPECT_FALSE(comsupp::isAscii(std::wstring_view(L"caf\x00E9")));
    EXPECT_FALSE(comsupp::isAscii(std::string_view("caf\xE9")));
}

TEST(CodePageText, ALookAlikeOnlyWhereBestFitIsAllowed)
{
    if (!westernCodePage())
        GTEST_SKIP() << "code page " << GetACP();
    // A-macron has a look-alike in the code page, a CJK ideograph none; the rest of the text,
    // after a null too, stays whole.
    const std::wstring text(L"\x0100-\x4E00\0\x00E9", 5);
    EXPECT_EQ(std::string("A-?\0\xE9", 5), comsupp::toAnsi(text, BestFit::allowed));
    EXPECT_EQ(std::string("?-?\0\xE9", 5), comsupp::toAnsi(text, BestFit::refused));
    // A character beyond the basic plane is one '?' per UTF-16 unit.
    EXPECT_EQ("x??", comsupp::toAnsi(L"x\xD83D\xDE00", BestFit::refused));
}

TEST(CodePageText, AnExactConversionSaysWhenACharacterHadNoPlace)
{
    if (!westernCodePage())
        GTEST_SKIP() << "code page " << GetACP();
    std::string ansi;
    EXPECT_TRUE(comsupp::toAnsiExactly(L"CTRL \x00E9", ansi));
    EXPECT_EQ("CTRL \xE9", ansi);
    EXPECT_FALSE(comsupp::toAnsiExactly(L"CTR\x0141", ansi)); // L-stroke: 'L' by best fit
    EXPECT_EQ("CTR?", ansi);
    EXPECT_FALSE(comsupp::toAnsiExactly(L"\xFF11", ansi)); // a fullwidth digit
    EXPECT_EQ("?", ansi);
    EXPECT_TRUE(comsupp::toAnsiExactly(L"", ansi));
    EXPECT_EQ("", ansi);
}

TEST(CodePageText, EveryByteOfTheCodePageRoundTrips)
{
    if (!westernCodePage())
        GTEST_SKIP() << "code page " << GetACP();
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    const std::wstring wide = comsupp::fromAnsi(bytes);
    ASSERT_EQ(bytes.size(), wide.size());
    EXPECT_EQ(L'\x20AC', wide[0x80 - 1]);
    EXPECT_EQ(L'\x00E9', wide[0xE9 - 1]);
    EXPECT_EQ(bytes, comsupp::toAnsi(wide, BestFit::refused));
    EXPECT_EQ(bytes, comsupp::toAnsi(wide, BestFit::allowed));
}

// A look-alike would make another name of a text: what the code page lacks is '?'.
TEST(CodePageText, ComStringsConvertWithoutBestFit)
{
    if (!westernCodePage())
        GTEST_SKIP() << "code page " << GetACP();
    BSTR wide = SysAllocString(L"\x0100\x00E9");
    const std::unique_ptr<char[]> narrow(_com_util::ConvertBSTRToString(wide));
    SysFreeString(wide);
    EXPECT_STREQ("?\xE9", narrow.get());

    BSTR back = _com_util::ConvertStringToBSTR("\x80\xE9");
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ(L"\x20AC\x00E9", back);
    EXPECT_EQ(2u, SysStringLen(back));
    SysFreeString(back);
}
