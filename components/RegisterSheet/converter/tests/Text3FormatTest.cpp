// The ".kvd" text format: line syntax, resolution against chipA, the CSV it converts to, the
// writer's lines and every failure text.
#include "ConverterFixture.h"

namespace {

using namespace convtest;

// parseBareHex skips leading white space and reads hex digits up to a separator or the end. A
// letter or underscore directly after the digits rejects the whole text: "0x1A" stops at "x" after
// the digit 0, and "1G" at "G".
TEST(BareHex, DigitsWithoutPrefix)
{
    const struct {
        const char* text;
        bool ok;
        unsigned value;
        const char* rest;
    } cases[] = {
        {" 1A RW", true, 0x1A, " RW"}, {"ff", true, 0xFF, ""},      {"\t\r\n7,", true, 7, ","},
        {"123456789", true, 0x23456789, ""},                          // low 32 bits kept
        {"0x1A", false, 0, nullptr}, {"1G", false, 0, nullptr},    {"1_", false, 0, nullptr},
        {"", false, 0, nullptr},     {"   ", false, 0, nullptr},    {"-1", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The starting values act as markers: when parsing fails, neither output may have been
        // written, so "untouched" and 99 must still be there.
        const char* next = "untouched";
        unsigned value = 99;
        EXPECT_EQ(c.ok, DocumentConverter::parseBareHex(c.text, &next, &value)) << c.text;
        EXPECT_EQ(c.ok ? c.value : 99u, value) << c.text;
        EXPECT_STREQ(c.ok ? c.rest : "untouched", next) << c.text;
    }
    // Both outputs are optional; a caller that just wants to know whether the text parses passes
    // null for them.
    EXPECT_TRUE(DocumentConverter::parseBareHex("1", nullptr, nullptr));
}

TEST_F(ConverterTest, Text3LinesResolveAgainstTheChip)
{
    // The first two words and the one after the address can be anything. Then comes an optional
    // value, with or without "Marked:" in any case, and whatever follows the value is ignored. Of
    // the thirteen lines two are blank and three resolve to nothing (Ctrl, ALIAS, GHOST), which
    // leaves eight rows.
    const std::string source = writeFile("old.kvd",
                                         "DUMMY 000 CTRL 1A RW FF\r\n"
                                         "\r\n"
                                         "  \t\r\n"
                                         "x y CTRL 1a z Marked: ff trailing words\r\n"
                                         "DUMMY 000 mode 1A RW 3\r\n"        // bit field, any case
                                         "DUMMY 000 Ctrl 1A RW 1\r\n"        // register name with case: no match
                                         "DUMMY 000 STATUS 1F RW\r\n"        // no value
                                         "DUMMY 000 ALIAS 1F RW 2\r\n"       // 0x1F is STATUS's
                                         "DUMMY 000 DATA_HI 40 RW 7\r\n"     // the writer's form of "DATA HI"
                                         "DUMMY 000 \"DATA HI\" 40 RW marked:8\r\n"
                                         "DUMMY 000 LOW_BYTE 1A RW 9\r\n"    // bit field "LOW BYTE"
                                         "DUMMY 000 GHOST 77 RW 1\r\n"       // no register there
                                         "DUMMY 000 STATUS 1F RW 0x5\r\n");  // the value does not parse
    const std::string target = file("new.csv");
    DocumentConverter::convertText3(source, target, L"chipA");
    // Values are normalized to "0x" with upper-case digits, so "ff" becomes 0xFF. A value that
    // does not parse, such as "0x5", leaves the cell empty but does not drop the row or fail the
    // import.
    EXPECT_EQ("RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
              "CTRL,,0x1A,,0xFF\r\n"
              "CTRL,,0x1A,,0xFF\r\n"
              "CTRL,MODE,0x1A,4-7,0x3\r\n"
              "STATUS,,0x1F,,\r\n"
              "DATA HI,,0x40,,0x7\r\n"
              "DATA HI,,0x40,,0x8\r\n"
              "CTRL,LOW BYTE,0x1A,0-7,0x9\r\n"
              "STATUS,,0x1F,,",
              readFile(target));
}

TEST_F(ConverterTest, Text3Failures)
{
    // Writes the text to a file, imports it for chipA and returns the failure text, or "<no
    // error>" if the import succeeds.
    const auto importing = [&](const std::string& text) {
        const std::string path = writeFile("in.kvd", text);
        return errorOf([&] {
            Entries entries;
            DocumentConverter::importText3(path, L"chipA", entries);
        });
    };
    // The first line that is not blank decides whether this is a Kavrel 3 file at all. "hello" is
    // that line here, so the valid line after it no longer matters.
    EXPECT_EQ("Not a Kavrel 3 file.", importing("\r\nhello\r\nDUMMY 000 CTRL 1A RW FF\r\n"));
    // Once a line has been recognized, a later malformed one gives the other message. Unlike a bad
    // value, a prefixed address makes the whole line invalid.
    EXPECT_EQ("Kavrel 3 file contains unrecognized data.",
              importing("DUMMY 000 CTRL 1A RW FF\r\nDUMMY 000 CTRL 0x1A RW FF\r\n"));
    // GHOST resolves to no register, yet its line has valid syntax, so the file already counts as
    // Kavrel 3 when the short second line fails.
    EXPECT_EQ("Kavrel 3 file contains unrecognized data.", importing("DUMMY 000 GHOST 77 RW 1\r\nDUMMY 000 CTRL\r\n"));
    // The quote is never closed, so the rest of the line cannot be split into name and address.
    EXPECT_EQ("Not a Kavrel 3 file.", importing("DUMMY 000 \"CTRL 1A RW FF\r\n"));
    // An empty file has no line to reject, so it fails for lack of entries, just like the
    // well-formed GHOST line below.
    EXPECT_EQ("No registers extracted", importing(""));
    EXPECT_EQ("No registers extracted", importing("DUMMY 000 GHOST 77 RW 1\r\n"));
    // A name longer than any buffer: the line is read in pieces, none overflows.
    EXPECT_EQ("Not a Kavrel 3 file.", importing("DUMMY 000 " + std::string(5000, 'N') + " 1A RW FF\r\n"));
    EXPECT_EQ("Failed to open file", errorOf([&] {
                  Entries entries;
                  DocumentConverter::importText3(file("missing.kvd"), L"chipA", entries);
              }));
    EXPECT_EQ("invalid object uid", errorOf([&] {
                  Entries entries;
                  DocumentConverter::importText3(writeFile("a.kvd", "DUMMY 000 CTRL 1A RW FF\r\n"), L"noChip", entries);
              }));

    // The import fails before the target is opened for writing, so an existing CSV keeps its
    // content.
    const std::string target = writeFile("kept.csv", "old");
    EXPECT_EQ("No registers extracted",
              errorOf([&] { DocumentConverter::convertText3(writeFile("b.kvd", "\r\n"), target, L"chipA"); }));
    EXPECT_EQ("old", readFile(target));
}

TEST_F(ConverterTest, Text3WriterLinesAndRoundTrip)
{
    const std::string path = file("out.kvd");
    // Values are read as decimal or "0x" text and written as bare hex: "255" becomes FF. An empty
    // value is written as 0, and spaces in names become underscores, since a space would end the
    // name.
    DocumentConverter::writeText3(path, {entry(L"rData", "255"), entry(L"bMode", "0x3"), entry(L"rStatus"),
                                         entry(L"bLow", "1")});
    // Text mode: CR LF on disk. A bit field is written at its register's address.
    EXPECT_EQ("DUMMY 000 DATA_HI 40 RW FF\r\n"
              "DUMMY 000 MODE 1A RW 3\r\n"
              "DUMMY 000 STATUS 1F RW 0\r\n"
              "DUMMY 000 LOW_BYTE 1A RW 1\r\n",
              readFile(path));

    // The list already holds an entry to show that the importer appends and does not clear it.
    Entries entries{entry(L"rCtrl")};
    DocumentConverter::importText3(path, L"chipA", entries);
    // The round trip does not preserve everything: rStatus had no value and comes back as 0x0.
    // DATA_HI and LOW_BYTE find their objects again because the importer accepts the underscore
    // for the space.
    EXPECT_EQ((std::vector<std::string>{"rCtrl=", "rData=0xFF", "bMode=0x3", "rStatus=0x0", "bLow=0x1"}),
              described(entries));
}

TEST_F(ConverterTest, Text3WriterFailuresLeaveTheTargetAsItWas)
{
    const std::string path = writeFile("out.kvd", "old");
    // The first entry is valid and the second is not, so the failure comes after a line could
    // already have been produced. The old file must survive even then.
    const std::string error = errorOf([&] { DocumentConverter::writeText3(path, {entry(L"rData", "1"), entry(L"rData", "zz")}); });
    // Finding the text at position 0 checks just the start of the message; whatever follows it is
    // left open.
    EXPECT_EQ(0u, error.find("Conversion error.")) << error;
    EXPECT_EQ("old", readFile(path));
    EXPECT_EQ("Couldn't open the file",
              errorOf([&] { DocumentConverter::writeText3(file("no\\such\\out.kvd"), {entry(L"rData")}); }));
}

} // namespace
