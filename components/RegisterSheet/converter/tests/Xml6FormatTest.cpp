// The ".Registers-Kavrel6" XML format: registers by UID, their chip, the "Value" property,
// and every failure text.
#include "ConverterFixture.h"

namespace {

using namespace convtest;

// Each element under Registers tries one rule of the lookup, and the expected CSV shows the
// result. The element's own name does not matter (Register, Any and R all count), but its
// Register_UID does: an unknown or absent UID yields no row. A known register keeps its row even
// when no value can be read for it.
TEST_F(ConverterTest, Xml6RegistersByUid)
{
    // rCtrl has two "Value" properties and the first, 12, wins over 13. The text " 5" with its
    // leading blank comes out empty, and so does rAlias, whose properties lack either the Name
    // attribute or the capital P.
    const std::string source = writeFile("old.Registers-Kavrel6", R"(<RegisterSheet><Other/>
<Registers>
  <Register Register_UID="rCtrl"><Property Name="Other">9</Property><Property Name="Value">12</Property>
    <Property Name="Value">13</Property></Register>
  <Any Register_UID="rStatus"><Property Name="Value">0x0C</Property></Any>
  <R Register_UID="rData"><Property Name="Value"> 5</Property></R>
  <R Register_UID="missing"><Property Name="Value">1</Property></R>
  <R><Property Name="Value">1</Property></R>
  <R Register_UID="rAlias"><Property>7</Property><property Name="Value">7</property></R>
  text between
</Registers></RegisterSheet>)");
    const std::string target = file("new.csv");
    DocumentConverter::convertXml6(source, target, L"");
    // Rows are joined by CR LF with none after the last, so the comparison also pins down the end
    // of the file.
    EXPECT_EQ("RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
              "CTRL,,0x1A,,12\r\n"
              "STATUS,,0x1F,,0x0C\r\n"
              "DATA HI,,0x40,,\r\n"
              "ALIAS,,31,,",
              readFile(target));
}

TEST_F(ConverterTest, Xml6Failures)
{
    // Every call overwrites the same file, so one path serves all the expected messages below.
    const auto importing = [&](const std::string& text) {
        const std::string path = writeFile("in.Registers-Kavrel6", text);
        return errorOf([&] {
            Entries entries;
            DocumentConverter::importXml6(path, L"", entries);
        });
    };
    const std::string path = file("in.Registers-Kavrel6");
    EXPECT_EQ("Cannot load XML file: '" + path + "'.", importing("<RegisterSheet>&</RegisterSheet>"));
    EXPECT_EQ("File '" + path + "' is in XML format, but the data is not recognized.", importing("<KavrelDocument/>"));
    // Registers must be a direct child of the root; one level deeper it counts as missing.
    EXPECT_EQ("File '" + path + "'.\n\rRegister data is missing.", importing("<RegisterSheet><X><Registers/></X></RegisterSheet>"));
    EXPECT_EQ("File is empty.", importing(""));
    EXPECT_EQ("No registers extracted", importing("<RegisterSheet><Registers><R Register_UID=\"bogus\"/></Registers></RegisterSheet>"));

    // The unknown UID comes first to show that it is skipped and not taken for a chip; rCtrl and
    // rOther then belong to different chips.
    const std::string twoChips = "<RegisterSheet><Registers><R Register_UID=\"missing\"/><R Register_UID=\"rCtrl\"/>"
                                 "<R Register_UID=\"rOther\"/></Registers></RegisterSheet>";
    EXPECT_EQ("Multiple chips found in the document. Conversion not supported.", importing(twoChips));
    const std::string target = file("none.csv");
    EXPECT_EQ("Multiple chips found in the document. Conversion not supported.", errorOf([&] {
                  DocumentConverter::convertXml6(writeFile("two.Registers-Kavrel6", twoChips), target, L"");
              }));
    // A refused conversion must leave no target file behind.
    EXPECT_FALSE(fileExists(target));
}

} // namespace
