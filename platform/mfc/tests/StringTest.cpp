// CString: editing, searching, formatting, wide text and resource strings.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "TestIds.h"

namespace {

// Checks CString against fixed expected results, from editing and searching through tokenizing,
// raw buffers and formatting to BSTR conversion and string resources. In the editing test the
// steps build on one string: "Hell00, W00rld" loses its four zeros, gains '>' in front and then
// loses the four characters "Hell" from index 1, leaving ">, Wrld". Failed searches answer -1 and
// cut ranges answer shorter or empty text, while GetAt past the end throws a pointer to the
// exception object.
TEST(MfcString, EditsAndSearches)
{
    CString s("  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s, "Hello, World");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 100), "World");  // counts past the end are cut
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find('o', 99), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.FindOneOf(",W"), 5);
    EXPECT_EQ(s.Replace("o", "00"), 2);
    EXPECT_EQ(s, "Hell00, W00rld");
    EXPECT_EQ(s.Remove('0'), 4);
    s.Insert(0, '>');
    s.Delete(1, 4);
    EXPECT_EQ(s, ">, Wrld");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_EQ(CString("MiXed").MakeUpper(), "MIXED");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString("xxabxx").Trim('x'), "ab");
    EXPECT_EQ("a" + CString("b") + 'c', "abc");
    EXPECT_THROW(s.GetAt(99), CInvalidArgException*);
}

TEST(MfcString, TokenizesAndUsesBuffers)
{
    CString text("a;;b;c");
    int pos = 0;
    EXPECT_EQ(text.Tokenize(";", pos), "a");
    // The empty piece between the two semicolons is skipped, so the second token is "b".
    EXPECT_EQ(text.Tokenize(";", pos), "b");
    EXPECT_EQ(text.Tokenize(";", pos), "c");
    EXPECT_EQ(text.Tokenize(";", pos), "");
    // The position becomes -1 once the tokens run out, which tells the end apart from an empty
    // token.
    EXPECT_EQ(pos, -1);

    CString buffer;
    lstrcpyA(buffer.GetBuffer(16), "written");
    // Needed after writing through the raw pointer: it finds the terminator again and sets the
    // length to 7.
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer, "written");
    EXPECT_EQ(buffer.GetLength(), 7);
}

TEST(MfcString, FormatsCStringArgumentsAsText)
{
    CString name("port");
    CString s;
    // The CString object itself goes through the variable arguments and must arrive as text for
    // %s.
    s.Format("%s=%d (0x%04X)", name, 42, 42);
    EXPECT_EQ(s, "port=42 (0x002A)");
    s.AppendFormat(" %s", "more");
    EXPECT_EQ(s, "port=42 (0x002A) more");
    s.Format(IDS_FORMAT, 3, name);
    EXPECT_EQ(s, "3 items in port");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(MfcString, BstrThroughTheAnsiCodePage)
{
    const char bytes[] = "caf\xE9";
    wchar_t expected[8] = {};
    MultiByteToWideChar(CP_ACP, 0, bytes, -1, expected, 8);

    BSTR wide = CString(bytes).AllocSysString();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(SysStringLen(wide), wcslen(expected));
    EXPECT_STREQ(wide, expected);
    CString back(wide);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(static_cast<unsigned char>(back[3]), 0xE9);

    // SetSysString replaces the BSTR behind the pointer, so the single SysFreeString below frees
    // the new string, not the first one.
    CString("other").SetSysString(&wide);
    EXPECT_STREQ(wide, L"other");
    SysFreeString(wide);
    EXPECT_EQ(CString(static_cast<LPCWSTR>(nullptr)), "");
    // What the code page lacks is '?', not a best-fit look-alike ('L' for L-stroke).
    if (GetACP() == 1252)
        EXPECT_EQ(CString(L"CTR\x0141 \x00E9"), "CTR? \xE9");
}

TEST(MfcString, LoadsStringsOfTheProgram)
{
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_PROGRAM_ONLY));
    EXPECT_EQ(s, "program only");
    EXPECT_FALSE(s.LoadString(IDS_MISSING));
    // A failed load empties the string; the earlier "program only" does not survive it.
    EXPECT_TRUE(s.IsEmpty());
    // The constructor also takes a resource id packed into a pointer and loads that string.
    EXPECT_EQ(CString(MAKEINTRESOURCEA(IDS_PROGRAM_ONLY)), "program only");
}

} // namespace
