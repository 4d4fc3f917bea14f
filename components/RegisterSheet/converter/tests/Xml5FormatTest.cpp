// The ".Kavrel" XML format: resolution by address text, type and name, the second reading of
// a document with a bare "&", the writer's elements, and every failure text.
#include "ConverterFixture.h"

#include <ZXml/ZXml.h>

namespace {

using namespace convtest;

TEST_F(ConverterTest, Xml5RegistersResolveByAddressTypeAndName)
{
    // Child elements may come in any order and their text is trimmed. Addresses need a "0x" prefix
    // to be hexadecimal, so "1A" matches nothing. SHADOW fails because CTRL holds address 26. The
    // capitalized "Register" and the one nested in "other" are ignored, as only direct children
    // named exactly "register" count.
    const std::string source = writeFile("old.Kavrel", R"(<?xml version="1.0"?>
<KavrelDocument>
  <!-- saved by hand -->
  <register><name> CTRL </name><address>26</address><type>0</type><saved_value>
    255 </saved_value></register>
  <register><type>0</type><address>0x1A</address><name>CTRL</name></register>
  <register><name>enable</name><address> 0X1a </address><type>1</type><saved_value>1</saved_value></register>
  <register><name>MODE</name><address>26</address></register>
  <register><name>NOPE</name><address>26</address></register>
  <register><name>SHADOW</name><address>26</address><type>0</type></register>
  <register><name>MODE</name><address>26</address><type>0</type><saved_value>abc</saved_value></register>
  <register><name>CTRL</name><address>1A</address><type>0</type></register>
  <register><name>WORD</name><address>word</address><type>0</type></register>
  <Register><name>CTRL</name><address>26</address><type>0</type></Register>
  <other><register><name>CTRL</name><address>26</address><type>0</type></register></other>
  <register><name>STATUS</name><address>31</address><type>0</type><saved_value>0x0c</saved_value></register>
</KavrelDocument>)");
    const std::string target = file("new.csv");
    DocumentConverter::convertXml5(source, target, L"chipA");
    // Six of the elements resolve. Values are copied as trimmed text, neither checked nor
    // normalized, so "abc" and "0x0c" stay as they are. MODE is found as a bit field both without
    // a type and with type 0, which shows that type 0 does not rule out bit fields.
    EXPECT_EQ("RegisterName,BitfieldName,RegisterAddress,Bitfield,Value\r\n"
              "CTRL,,0x1A,,255\r\n"
              "CTRL,,0x1A,,\r\n"
              "CTRL,ENABLE,0x1A,3,1\r\n"
              "CTRL,MODE,0x1A,4-7,\r\n"
              "CTRL,MODE,0x1A,4-7,abc\r\n"
              "STATUS,,0x1F,,0x0c",
              readFile(target));
}

TEST_F(ConverterTest, Xml5BareAmpersandParsesOnTheSecondReading)
{
    // The bare "&" fails the first reading; on the second, references keep their meaning.
    const std::string source = writeFile("amp.Kavrel", "<KavrelDocument>"
                                                       "<register><name>A & B</name><address>26</address></register>"
                                                       "<register><name>C&#84;RL</name><address>26</address><type>0</type></register>"
                                                       "<register><name>CTRL</name><address>26</address><type>&#48;</type>"
                                                       "<saved_value>&lt;1&gt;</saved_value></register>"
                                                       "</KavrelDocument>");
    Entries entries;
    DocumentConverter::importXml5(source, L"chipA", entries);
    // "A & B" is readable on the second pass but names nothing, so it adds no entry. "&#84;" is
    // "T" and gives CTRL, "&#48;" is the type "0", and the value's "&lt;" and "&gt;" become angle
    // brackets.
    EXPECT_EQ((std::vector<std::string>{"rCtrl=", "rCtrl=<1>"}), described(entries));
}

TEST_F(ConverterTest, Xml5Failures)
{
    // Each call overwrites in.Kavrel, which is why the messages below can be compared against one
    // fixed path.
    const auto importing = [&](const std::string& text) {
        const std::string path = writeFile("in.Kavrel", text);
        return errorOf([&] {
            Entries entries;
            DocumentConverter::importXml5(path, L"chipA", entries);
        });
    };
    const std::string path = file("in.Kavrel");
    // Text without any markup fails both readings, and so does the unclosed element further down;
    // the message names the file.
    EXPECT_EQ("Cannot load XML file: '" + path + "'.", importing("hello"));
    // An unknown entity is no reference: the second reading takes it as text.
    EXPECT_EQ("No registers extracted", importing("<KavrelDocument>&bogus;</KavrelDocument>"));
    EXPECT_EQ("Cannot load XML file: '" + path + "'.", importing("<KavrelDocument><register>"));
    // The document is well-formed, but the root's name is compared with case, so it is rejected as
    // unrecognized data rather than as unreadable XML.
    EXPECT_EQ("File '" + path + "' is in XML format, but the data is not recognized.", importing("<kavreldocument/>"));
    EXPECT_EQ("File is empty.", importing(""));
    // A register without an address is skipped rather than reported, which leaves nothing to
    // return.
    EXPECT_EQ("No registers extracted", importing("<KavrelDocument><register><name>X</name></register></KavrelDocument>"));
    // The document is valid but has no registers. The unknown chip is reported instead of "No
    // registers extracted", so the chip is looked up before the result is checked for being empty.
    EXPECT_EQ("invalid object uid", errorOf([&] {
                  Entries entries;
                  DocumentConverter::importXml5(writeFile("a.Kavrel", "<KavrelDocument/>"), L"noChip", entries);
              }));
    const std::string target = writeFile("kept.csv", "old");
    EXPECT_EQ("File is empty.", errorOf([&] { DocumentConverter::convertXml5(writeFile("e.Kavrel", ""), target, L"chipA"); }));
    // As with the text format, a failed conversion must leave the earlier CSV in place.
    EXPECT_EQ("old", readFile(target));
}

std::string childText(const ZXml::NodePtr& element, const char* name)
{
    const ZXml::NodePtr child = element->findChild(name, false);
    return child ? std::string(child->getValue()) : "<none>";
}

TEST_F(ConverterTest, Xml5WriterElements)
{
    const std::string path = writeFile("out.Kavrel", "old");
    // The target already exists and must be replaced. The entries cover a bit field with a hex
    // value, a register without a value, a value that is no number and a single-bit field.
    DocumentConverter::writeXml5(path, {entry(L"bMode", "0x9"), entry(L"rData"), entry(L"rData", "zz"), entry(L"bEnable", "1")});
    const ZXml::DocumentPtr document = ZXml::Document::makeFromFile(path.c_str());
    const ZXml::NodePtr root = document->root();
    ASSERT_EQ("KavrelDocument", std::string(root->getName()));
    const std::vector<ZXml::NodePtr> registers = root->findChildren("register");
    ASSERT_EQ(3u, registers.size()); // the entry whose value is no number is left out

    // Walks the children in document order to pin the sequence of the elements; the lookups by
    // name below would not notice a change of order.
    std::vector<std::string> names;
    for (auto child = registers[0]->childBegin(); child != registers[0]->childEnd(); ++child)
        names.push_back((*child)->getName());
    EXPECT_EQ((std::vector<std::string>{"name", "address", "saved_value", "bit_start", "bit_end", "bit_size",
                                        "word_size", "type"}),
              names);
    const auto texts = [](const ZXml::NodePtr& element) {
        std::vector<std::string> values;
        for (const char* name : {"name", "address", "saved_value", "bit_start", "bit_end", "bit_size", "word_size", "type"})
            values.push_back(childText(element, name));
        return values;
    };
    // A bit field takes its address and word size from its register CTRL: 0x1A is written as
    // decimal 26, and the word size is 16. Bits 4 to 7 give a bit size of 4, the value 0x9 is
    // written as 9, and type 1 marks a bit field.
    EXPECT_EQ((std::vector<std::string>{"MODE", "26", "9", "4", "7", "4", "16", "1"}), texts(registers[0]));
    // A register has no start or end bit, and its own 8 bits serve as both bit size and word size.
    // Address 0x40 becomes 64, and with no value the saved_value element is left out altogether.
    EXPECT_EQ((std::vector<std::string>{"DATA HI", "64", "<none>", "<none>", "<none>", "8", "8", "0"}), texts(registers[1]));
    EXPECT_EQ((std::vector<std::string>{"ENABLE", "26", "1", "3", "3", "1", "16", "1"}), texts(registers[2]));

    Entries entries;
    DocumentConverter::importXml5(path, L"chipA", entries);
    // "0x9" comes back as "9" because the writer stores decimal, and the missing saved_value is
    // read as an empty value, so rData survives the round trip without gaining a zero.
    EXPECT_EQ((std::vector<std::string>{"bMode=9", "rData=", "bEnable=1"}), described(entries));

    EXPECT_EQ("Couldn't open the file",
              errorOf([&] { DocumentConverter::writeXml5(file("no\\such\\out.Kavrel"), {entry(L"rData")}); }));
}

} // namespace
