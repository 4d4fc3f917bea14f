// What the three formats share: the choice by extension, the chip's register index, the
// property helpers, the CSV table and its file, the whole-file reader.
#include "ConverterFixture.h"

#include "RegisterSheet/RegisterLookup.h"

namespace {

using namespace convtest;
using Lookup = DocumentConverter::RegisterLookup;

std::string uidOf(const IKV_DatabaseObjectPtr& found)
{
    BSTR uid = nullptr;
    if (!found || FAILED(found->get_Uid(&uid)))
        return "<none>";
    const _bstr_t held(uid, false);
    return static_cast<const char*>(held);
}

TEST(SourceKind, ByExtensionIgnoringCase)
{
    // The extension is what follows the last dot of the last path component: the dots in
    // "a.b\\old.kavrel" and "C:\\dir.kvd\\noextension" belong to folders and do not count, and
    // "old.kvd.bak" is a ".bak" file.
    const struct {
        const char* path;
        DocumentConverter::SourceKind kind;
    } cases[] = {
        {"C:\\regs\\old.KVD", DocumentConverter::Text3},
        {"old.kvd", DocumentConverter::Text3},
        {"a.b\\old.kavrel", DocumentConverter::Xml5},
        {"x/y/sheet.registers-kavrel6", DocumentConverter::Xml6},
        {"sheet.Registers-Kavrel6", DocumentConverter::Xml6},
        {"old.csv", DocumentConverter::Unknown},
        {"C:\\dir.kvd\\noextension", DocumentConverter::Unknown},
        {"old.kvd.bak", DocumentConverter::Unknown},
        {"", DocumentConverter::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, DocumentConverter::sourceKindOf(c.path)) << c.path;
}

TEST_F(ConverterTest, LookupKeepsTheFirstRegisterOfAnAddress)
{
    const Lookup lookup(object(L"chipA"));
    // 26 is 0x1A, so CTRL and SHADOW share one address although their database texts differ. The
    // index compares numbers, and the register that comes first in the collection wins.
    EXPECT_EQ("rCtrl", uidOf(lookup.findByAddress(26)));   // before SHADOW at "26"
    EXPECT_EQ("rStatus", uidOf(lookup.findByAddress(31))); // "0x1F" before ALIAS at "31"
    EXPECT_EQ("rStatus", uidOf(lookup.findByAddressText("31")));
    EXPECT_EQ("rStatus", uidOf(lookup.findByAddressText("0X1f")));
    EXPECT_EQ("<none>", uidOf(lookup.findByAddress(0x50))); // no "Name"
    // "1A" has no prefix and is not taken as hexadecimal, and "0x" has no digits. "77" is a valid
    // decimal number, but chipA has no register there. "word" finds nothing although WORD has
    // exactly that text as its address.
    for (const char* text : {"", "word", "1A", "0x", "77"})
        EXPECT_EQ("<none>", uidOf(lookup.findByAddressText(text))) << text;
}

TEST_F(ConverterTest, LookupFindsBitfieldsIgnoringCase)
{
    const Lookup lookup(object(L"chipA"));
    EXPECT_EQ("bEnable", uidOf(lookup.findBitfield(26, "enable")));
    EXPECT_EQ("bMode", uidOf(lookup.findBitfield(26, "Mode")));
    // CTRL is the name of the register at 26, not of one of its bit fields, so the search does not
    // match it.
    EXPECT_EQ("<none>", uidOf(lookup.findBitfield(26, "CTRL")));
    EXPECT_EQ("<none>", uidOf(lookup.findBitfield(0x40, "DATA HI"))); // no "Bitfields" collection
    EXPECT_EQ("<none>", uidOf(lookup.findBitfield(0x77, "MODE")));
    EXPECT_EQ("<none>", uidOf(lookup.findBitfield(26, "low_byte")));
    // The third argument lets an underscore stand for the space in "LOW BYTE"; without it, as on
    // the line before, the name is not found.
    EXPECT_EQ("bLow", uidOf(lookup.findBitfield(26, "low_byte", true)));
}

TEST_F(ConverterTest, LookupOfNoChip)
{
    // The lambda turns the constructor's exception into its HRESULT. If nothing is thrown it
    // returns S_OK, and the comparison with E_POINTER fails.
    EXPECT_EQ(E_POINTER, [] {
        try {
            Lookup lookup{IKV_DatabaseObjectPtr()};
        } catch (const _com_error& error) {
            return error.Error();
        }
        return S_OK;
    }());
}

TEST_F(ConverterTest, PropertyHelpersFallBackToTheirDefaults)
{
    const IKV_DatabaseObjectPtr ctrl = object(L"rCtrl");
    EXPECT_EQ("CTRL", DocumentConverter::getStringProperty(ctrl, "Name", "x"));
    EXPECT_EQ("x", DocumentConverter::getStringProperty(ctrl, "Missing", "x"));
    EXPECT_EQ("x", DocumentConverter::getStringProperty(nullptr, "Name", "x"));
    // The database text "0x1A" is read with its prefix and gives 26.
    EXPECT_EQ(26u, DocumentConverter::getUnsignedProperty(ctrl, "Address", 7));
    EXPECT_EQ(7u, DocumentConverter::getUnsignedProperty(ctrl, "Missing", 7));
    // The default stands in for text that is no number too, not just for a missing property: here
    // the address is "word", and below the name is "CTRL".
    EXPECT_EQ(7u, DocumentConverter::getUnsignedProperty(object(L"rWord"), "Address", 7));
    EXPECT_EQ(7u, DocumentConverter::getUnsignedProperty(ctrl, "Name", 7));
    EXPECT_TRUE(DocumentConverter::isRegister(ctrl));
    EXPECT_FALSE(DocumentConverter::isBitfield(ctrl));
    EXPECT_TRUE(DocumentConverter::isBitfield(object(L"bMode")));
    EXPECT_FALSE(DocumentConverter::isRegister(object(L"chipA")));
    EXPECT_FALSE(DocumentConverter::isRegister(nullptr));
}

TEST_F(ConverterTest, TableOfRegistersAndBitfields)
{
    // chipA is neither a register nor a bit field. Its entry still gets a row, with the four
    // descriptive columns empty and the value kept.
    const Entries entries{entry(L"rCtrl", "0xFF"), entry(L"bMode", "3"), entry(L"bEnable"), entry(L"rStatus"),
                          entry(L"chipA", "9")};
    const std::string path = file("out.csv");
    DocumentConverter::writeTable(path, DocumentConverter::buildTable(entries));
    // A bit field's row carries its register's name and address. A range is written as "4-7",
    // while a field whose start and end are both 3 is written as "3". Rows are separated by CR LF,
    // with none after the last one.
    EXPECT_EQ("RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
              "CTRL,,0x1A,,0xFF\r\n"
              "CTRL,MODE,0x1A,4-7,3\r\n"
              "CTRL,ENABLE,0x1A,3,\r\n"
              "STATUS,,0x1F,,\r\n"
              ",,,,9",
              readFile(path));
}

TEST_F(ConverterTest, TableFileIsReplacedOnlyWhenWritten)
{
    const std::string path = writeFile("out.csv", "old");
    DocumentConverter::writeTable(path, {{"a"}, {"b"}});
    EXPECT_EQ("a\r\nb", readFile(path));

    // The parent folders do not exist, so the write fails and must not leave a file behind.
    EXPECT_EQ("Failed to open file", errorOf([&] { DocumentConverter::writeTable(file("no\\such\\out.csv"), {{"a"}}); }));
    // A folder of that name cannot be replaced by a file.
    CreateDirectoryA(file("taken.csv").c_str(), nullptr);
    EXPECT_EQ("Failed to open file", errorOf([&] { DocumentConverter::writeTable(file("taken.csv"), {{"a"}}); }));

    // Counts the plain files in the temp folder. The folder "taken.csv" and the "." and ".."
    // entries are skipped by their directory attribute, so out.csv is the one file expected; a
    // leftover from either failed write would raise the count.
    WIN32_FIND_DATAA found;
    int files = 0;
    HANDLE search = FindFirstFileA(file("*").c_str(), &found);
    do {
        files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(1, files) << "nothing left beside the targets";
}

TEST_F(ConverterTest, WholeFileReader)
{
    // The explicit length of 6 keeps the bytes after the embedded zero, which would otherwise end
    // the string at "a". The reader must return zero, CR LF and 0xFF unchanged.
    const std::string bytes("a\0b\r\n\xff", 6);
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.end()), DocumentConverter::readWholeFile(writeFile("f", bytes)));
    const std::string missing = file("missing.kvd");
    EXPECT_EQ("File '" + missing + "' not found.", errorOf([&] { DocumentConverter::readWholeFile(missing); }));
    EXPECT_EQ("File is empty.", errorOf([&] { DocumentConverter::readWholeFile(writeFile("empty", "")); }));
}

} // namespace
