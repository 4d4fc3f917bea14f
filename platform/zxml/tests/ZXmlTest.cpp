/*
 * Tests the XML library through its public interface: building trees, writing them, reading them
 * back and refusing bad input. The round trips share sampleDocument, whose values need escaping or
 * splitting, and compare trees node by node with expectSameTree. Further tests cover attribute
 * lookup, the order of children, the encodings of the input and files on disk. Expectations that
 * depend on the ANSI code page run only under 1252.
 */
#include "ZXml/ZXml.h"

#include "cmn/testing/TempFolder.h"
#include "kcl/Exception.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <type_traits>

using ZXml::Document;
using ZXml::DocumentPtr;
using ZXml::Node;
using ZXml::NodePtr;

// Code that catches ztk::exception gets the library's errors as well, while a handler for
// kcl::Exception does not.
static_assert(std::is_base_of_v<ztk::exception, ZXml::Exception>);
static_assert(!std::is_base_of_v<kcl::Exception, ZXml::Exception>);

namespace {

// Every byte from 0x01 to 0xFF, with the CDATA end marker at the start, inside and at the end.
ztk::string allBytesWithEndMarkers()
{
    std::string bytes = "]]>";
    // c is an int because an unsigned char could never pass 0xFF and end the loop. NUL is left out
    // here and has its own check in the CDATA test.
    for (int c = 1; c <= 0xFF; ++c)
        bytes += static_cast<char>(c);
    // In this tail one marker comes after a lone ']' and is followed by a '>', and another ends
    // the string. The whole value has 3 + 255 + 8 = 266 bytes.
    bytes += "]]]>>]]>";
    return bytes;
}

void expectSameTree(const Node& expected, const Node& actual)
{
    // A failed ASSERT returns from this call only; the callers up the tree go on comparing.
    ASSERT_EQ(expected.getType(), actual.getType());
    EXPECT_EQ(expected.isCData(), actual.isCData());
    EXPECT_EQ(expected.getName(), actual.getName());
    // Only character data is compared by value. An element's value is put together from its text
    // children, which the recursion compares anyway.
    if (expected.getType() == Node::character_data_node) {
        EXPECT_EQ(expected.getValue(), actual.getValue());
    }
    EXPECT_EQ(expected.attributes(), actual.attributes()) << expected.getName();
    // The counts must agree before the loop, which tests only the expected side for its end and
    // would otherwise run past the actual children.
    ASSERT_EQ(std::distance(expected.childBegin(), expected.childEnd()),
              std::distance(actual.childBegin(), actual.childEnd()))
        << expected.getName();
    for (auto e = expected.childBegin(), a = actual.childBegin(); e != expected.childEnd(); ++e, ++a)
        expectSameTree(**e, **a);
}

// Appends a new element with an id to the parent and returns it, so that a caller can go on
// filling it.
NodePtr child(const NodePtr& parent, const char* name, const ztk::variant& id)
{
    NodePtr node = ZXml::makeElement(name);
    node->setAttribute("id", id);
    parent->addChild(node, true);
    return node;
}

// A tree with everything the writer has to escape or split.
DocumentPtr sampleDocument()
{
    DocumentPtr document = Document::makeEmpty();
    NodePtr root = ZXml::makeElement("ckv6");
    document->addChild(root, true);
    root->setAttribute("version", ztk::variant(4L));
    // The "&amp;" in this value is plain text: it must come back as these five characters and not
    // as a single '&'. The tab and the line end must not come back as blanks.
    root->setAttribute("marks", ztk::string("& < > \" ' &amp; \t\r\n end"));
    // Bytes from 0x80 up are written unescaped, so they survive only if reading uses the same code
    // page.
    root->setAttribute("high", ztk::string("\xE9\xFF\x80"));
    NodePtr project = child(root, "project", ztk::string("p"));
    NodePtr nested = child(project, "property", 7UL);
    // Text next to an element: property must be written without indentation, and the "]]>" and the
    // final line end must survive in ordinary text.
    nested->addChild(ZXml::makeText("a < b && c > d ]]> \r\n"), true);
    child(nested, "inner", "i");
    // White space only, which the parser would drop if it were written plainly.
    nested->addChild(ZXml::makeText(" \t\n"), true);
    child(project, "empty", "");
    // Differs from "project" above only in its first letter, so a lookup that ignored case would
    // mix them up.
    NodePtr data = child(root, "Project", "cdata");
    data->addChild(ZXml::makeCData(allBytesWithEndMarkers()), true);
    // An empty section must still read back as one CDATA node and not vanish.
    child(root, "Empty", "cdata")->addChild(ZXml::makeCData(""), true);
    return document;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Goes straight to Win32, so the file holds exactly the given bytes, with no declaration added
    // and no line ends changed. An existing file is replaced.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Checked after CloseHandle, because a failed ASSERT returns at once and would leave the file
    // open.
    ASSERT_EQ(bytes.size(), written);
}

void expectThrowsZXml(const std::string& text)
{
    // A text that is accepted is reported and the caller goes on with its next case. An exception
    // of another type is not caught here and fails the whole test.
    try {
        Document::makeFromBuffer(text.data(), text.size());
        ADD_FAILURE() << "accepted: " << text;
    } catch (const ZXml::Exception& error) {
        EXPECT_FALSE(error.get_message().empty());
    }
}

} // namespace

TEST(ZXml, WrittenDocumentReadsBackToTheSameTree)
{
    const DocumentPtr written = sampleDocument();
    const ztk::string text = written->toString();
    const DocumentPtr read = Document::makeFromBuffer(text.data(), text.size());
    expectSameTree(*written, *read);
    // Writing the tree that was read must give the same bytes again; indentation kept as text
    // would show up here.
    EXPECT_EQ(text, read->toString());

    // An element's text form parses as a document of its own.
    const NodePtr project = written->root()->findChild("project", false);
    // The temporary document lives until the end of the full expression, so its root stays valid
    // during the comparison.
    expectSameTree(*project, *Document::makeFromString(project->toString())->root());
}

TEST(ZXml, CDataHoldingTheEndMarkerIsSplitAndJoinedAgain)
{
    DocumentPtr document = Document::makeEmpty();
    document->addChild(ZXml::makeElement("Project"), true);
    document->root()->addChild(ZXml::makeCData("a]]>b"), true);
    const ztk::string text = document->toString();
    // The marker is cut after its brackets: the first section ends with "a]]" and the second
    // begins with ">b".
    EXPECT_NE(text.find("<![CDATA[a]]]]><![CDATA[>b]]>"), std::string::npos) << text;

    // The document is a temporary that is gone after this statement; the test relies on the node
    // pointer to keep the tree.
    const NodePtr root = Document::makeFromString(text)->root();
    // A single child shows that the two sections were joined into one node.
    ASSERT_EQ(1, std::distance(root->childBegin(), root->childEnd()));
    const NodePtr section = *root->childBegin();
    EXPECT_EQ(Node::character_data_node, section->getType());
    EXPECT_TRUE(section->isCData());
    EXPECT_EQ("a]]>b", section->getValue());

    // The sections' bytes are kept exactly, NULs and line ends included.
    const ztk::string bytes(std::string("x\0\r\ny\r", 6));
    // An empty value removes all children, so the section added above does not mix with the new
    // one. The 6 given for bytes is needed because a plain C string would end at the NUL.
    document->root()->setValue("");
    document->root()->addChild(ZXml::makeCData(bytes), true);
    EXPECT_EQ(bytes, Document::makeFromString(document->toString())->root()->getValue());
}

TEST(ZXml, MalformedTextThrowsZXmlException)
{
    // The cases are C strings, so none can hold a NUL. Most stop at the fault named beside them;
    // "<a>" and "<a/>text" differ in that the first fails at the end of the input and the second
    // at the first letter after the root.
    const char* const cases[] = {
        "",                                         // empty input
        "  \r\n ",                                  // white space only
        "<?xml version=\"1.0\"?>",                  // a declaration only
        "<a>x & y</a>",                             // bare &
        "<a b=\"&\"/>",                             // bare & in an attribute
        "<a>&unknown;</a>",                         // no such entity
        "<a>&#0;</a>",                              // no such character
        "<a>&#xZZ;</a>",                            // malformed reference
        "<a><b></a>",                               // unclosed tag
        "<a>",                                      // unclosed root
        "<a></b>",                                  // wrong end tag
        "<a/><b/>",                                 // two roots
        "<a/>text",                                 // text after the root
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", // document type declaration
        "<a b=c/>",                                 // unquoted attribute
        "<a b=\"1\" b=\"2\"/>",                     // attribute given twice
        "<a b=\"1\"c=\"2\"/>",                      // attributes not separated
        "<a b=\"<\"/>",                             // < in an attribute
        "<a>]]></a>",                               // CDATA end in text
        "<a><![CDATA[x</a>",                        // unclosed CDATA
        "<a><!-- x</a>",                            // unclosed comment
        "<a/><?xml version=\"1.0\"?>",              // declaration not at the start
        "<1a/>",                                    // not a name
    };
    for (const char* text : cases)
        expectThrowsZXml(text);

    // Nesting deep enough to exhaust the stack elsewhere is refused.
    std::string deep;
    // The parser gives up at the 1025th start tag, so the tree never gets 100000 levels, which
    // would be released by one recursion per level.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    expectThrowsZXml(deep);
}

TEST(ZXml, AttributesReadWithDefaults)
{
    // Spaced holds a real tab and a real line feed, not references, so both are read as blanks.
    const DocumentPtr document =
        Document::makeFromString("<chip Name=\"x\" PortsNumber=\"3\" Spaced=\"a\tb\nc\"/>");
    const NodePtr chip = document->root();
    EXPECT_TRUE(chip->hasAttribute("Name"));
    // Names are compared with their case.
    EXPECT_FALSE(chip->hasAttribute("name"));
    EXPECT_EQ("x", static_cast<ztk::string>(chip->getAttribute("Name", "Unnamed")));
    EXPECT_EQ(3UL, static_cast<unsigned long>(chip->getAttribute("PortsNumber", 0UL)));
    // Values are stored as text, so the type is string although the default is a number. The
    // default's type matters only when the attribute is missing.
    EXPECT_EQ(ztk::variant::vt_string, chip->getAttribute("PortsNumber", 0UL).type());
    EXPECT_EQ(20L, static_cast<long>(chip->getAttribute("OpenedSizeX", 20L)));
    EXPECT_EQ("", static_cast<ztk::string>(chip->getAttribute("OpenedSizeX", ztk::string())));
    // Without a default, a missing attribute gives an empty variant, which can be told from an
    // empty string.
    EXPECT_EQ(ztk::variant::vt_empty, chip->getAttribute("OpenedSizeX").type());
    EXPECT_EQ("a b c", static_cast<ztk::string>(chip->getAttribute("Spaced")));

    // Setting again replaces the value in its place; other variants are stored as text.
    chip->setAttribute("Name", ztk::variant(-5L));
    EXPECT_EQ("-5", static_cast<ztk::string>(chip->getAttribute("Name")));
    // Name is still the first attribute: replacing a value does not move it to the end.
    EXPECT_EQ("Name", chip->attributes().front().first);
}

TEST(ZXml, ElementWithManyAttributesReadsBackInOrder)
{
    // 100,000 attributes: with a lookup that scans the others this takes minutes.
    constexpr int count = 100000;
    std::string text = "<e";
    // The values are multiples of 7, so a value that ended up at the wrong name is noticed.
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i * 7) + "\"";
    text += "/>";
    const NodePtr element = Document::makeFromString(text)->root();
    ASSERT_EQ(static_cast<std::size_t>(count), element->attributes().size());
    EXPECT_EQ("a99999", element->attributes().back().first);
    // Steps of 997 look at 101 attributes spread over the whole range, from a0 to a99700.
    for (int i = 0; i < count; i += 997)
        EXPECT_EQ(std::to_string(i * 7), static_cast<ztk::string>(element->getAttribute("a" + std::to_string(i))));
    // substr cuts off the "<e" and the "/>", two characters at each end. A second a5 then follows
    // 100,000 others, so a repeat must be found however far back the first one is.
    EXPECT_THROW(Document::makeFromString("<e" + text.substr(2, text.size() - 4) + " a5=\"1\"/>"), ZXml::Exception);

    const NodePtr built = ZXml::makeElement("e");
    // The remainder makes each name come up twice, 50,000 turns apart: b0 is set to 0 and later to
    // 50000. Half as many attributes remain, with the later values.
    for (int i = 0; i < count; ++i)
        built->setAttribute("b" + std::to_string(i % (count / 2)), ztk::variant(static_cast<long>(i)));
    ASSERT_EQ(static_cast<std::size_t>(count / 2), built->attributes().size());
    EXPECT_EQ(std::to_string(count / 2), static_cast<ztk::string>(built->getAttribute("b0")));
}

TEST(ZXml, ChildrenByNameInDocumentOrder)
{
    const DocumentPtr document = Document::makeFromString(
        "<Registers><a id=\"1\"/>text<b id=\"2\"><deep/></b><!-- c --><a id=\"3\"/>"
        "<?pi x?><a id=\"4\">v</a></Registers>");
    const NodePtr root = document->root();

    // Elements are noted as name and id, text with a '#'. The comment and the instruction leave no
    // entry, since the parser makes no node for them.
    std::vector<std::string> visited;
    for (auto node = root->childBegin(); node != root->childEnd(); ++node)
        visited.push_back((*node)->getType() == Node::element_node
                              ? (*node)->getName() + static_cast<ztk::string>((*node)->getAttribute("id"))
                              : "#" + (*node)->getValue());
    EXPECT_EQ((std::vector<std::string>{"a1", "#text", "b2", "a3", "a4"}), visited);

    std::vector<std::string> ids;
    // deep and the other names are passed over, and the matches keep their order among the
    // siblings.
    for (const NodePtr& a : root->findChildren("a"))
        ids.push_back(static_cast<ztk::string>(a->getAttribute("id")));
    EXPECT_EQ((std::vector<std::string>{"1", "3", "4"}), ids);

    EXPECT_EQ("1", static_cast<ztk::string>(root->findChild("a", false)->getAttribute("id")));
    // deep is a grandchild, inside b, so only the recursive search finds it.
    EXPECT_TRUE(root->findChild("deep", false).empty());
    EXPECT_FALSE(root->findChild("deep", true).empty());
    EXPECT_TRUE(root->findChild("missing", false).empty());
    EXPECT_EQ("v", root->findChildren("a").back()->getValue());
    // The "v" belongs to the last a and is no part of the root's own value.
    EXPECT_EQ("text", root->getValue());
}

TEST(ZXml, BuiltTreeKeepsCreationOrder)
{
    DocumentPtr document = Document::makeEmpty();
    // A new document has no root; using the empty pointer throws instead of crashing.
    EXPECT_THROW(document->root()->getName(), ztk::memory_exception);

    NodePtr root = ZXml::makeElement("KavrelDocument");
    document->addChild(root, true);
    // A document takes one root element and no text beside it, the same limits the parser sets for
    // input.
    EXPECT_THROW(document->addChild(ZXml::makeElement("second"), true), ZXml::Exception);
    EXPECT_THROW(document->addChild(ZXml::makeText("x"), true), ZXml::Exception);
    EXPECT_THROW(ZXml::makeElement("not a name"), ZXml::Exception);

    child(root, "register", 2);
    child(root, "register", 3);
    // The blanks around the words must survive the round trip: text is dropped only when it is
    // nothing but white space.
    child(root, "register", 1)->setValue("  trimmed later ");
    child(root, "first", 0);
    // The same node is added a second time, now in front. The tree holds it twice, so its id 0
    // opens and closes the order expected below.
    root->addChild(root->findChildren("first").front(), false);

    const NodePtr read = Document::makeFromString(document->toString())->root();
    std::vector<std::string> order;
    for (auto node = read->childBegin(); node != read->childEnd(); ++node)
        order.push_back(static_cast<ztk::string>((*node)->getAttribute("id")));
    EXPECT_EQ((std::vector<std::string>{"0", "2", "3", "1", "0"}), order);
    EXPECT_EQ("  trimmed later ", read->findChildren("register").back()->getValue());
}

TEST(ZXml, EncodingsReadAsAnsi)
{
    // The expected bytes hold for code page 1252, where 0xE9 is the letter that UTF-8 writes as
    // 0xC3 0xA9.
    if (GetACP() != 1252)
        GTEST_SKIP() << "expects the ANSI code page 1252, not " << GetACP();
    const std::string e_acute_utf8 = "\xC3\xA9";
    // The length is given because the second byte is NUL. The UTF-16 cases below need theirs for
    // the same reason.
    const std::string e_acute_utf16le("\xE9\x00", 2);
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + e_acute_utf8 + "</a>", "declared UTF-8"},
        {"\xEF\xBB\xBF<a>" + e_acute_utf8 + "</a>", "UTF-8 byte-order mark"},
        {"<a>" + e_acute_utf8 + "</a>", "undeclared valid UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE9</a>", "declared 8-bit"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>", "declared Latin-1"},
        {"<a>\xE9</a>", "undeclared 8-bit"},
        {"<a>&#233;</a>", "character reference"},
        {"<a>&#xE9;</a>", "hexadecimal reference"},
        {std::string("\xFF\xFE<\0a\0>\0", 8) + e_acute_utf16le + std::string("<\0/\0a\0>\0", 8),
         "UTF-16 with byte-order mark"},
        {std::string("<\0a\0>\0", 6) + e_acute_utf16le + std::string("<\0/\0a\0>\0", 8),
         "UTF-16 without byte-order mark"},
    };
    // All the inputs spell the same one-letter document, so a single expected value serves for
    // each. The size is passed along because some of them contain NULs.
    for (const auto& entry : cases) {
        const DocumentPtr document = Document::makeFromBuffer(entry.bytes.data(), entry.bytes.size());
        EXPECT_EQ("\xE9", document->root()->getValue()) << entry.what;
    }

    // A character the code page lacks is no look-alike letter.
    EXPECT_EQ("?", Document::makeFromString("<a>&#x101;</a>")->root()->getValue());

    // The declaration is binding: a lone 0xE9 is not valid UTF-8 and is refused, though the same
    // byte without a declaration was accepted above.
    expectThrowsZXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>");
    // Declared as UTF-16, but the bytes are plain 8-bit text.
    expectThrowsZXml("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>");

    // What the writer writes declares the code page, so 8-bit text reads back as it was.
    const ztk::string text = sampleDocument()->toString();
    // Position 0, since the parser accepts a declaration nowhere but at the very start.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"windows-1252\"?>")) << text;
}

TEST(ZXml, FilesByAnsiPath)
{
    const cmn::testing::TempFolder folder;
    // The path has a byte above 0x7F, so opening it depends on the name being taken in the ANSI
    // code page.
    const std::string path = folder.file("caf\xE9.kv7-cfg");
    const DocumentPtr written = sampleDocument();
    written->saveToFile(path);
    expectSameTree(*written, *Document::makeFromFile(path));

    const std::string utf8Path = folder.file("utf8.xml");
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<n Name=\"caf\xC3\xA9\"/>\n";
    writeBytes(utf8Path, utf8);
    // Under another code page the letter would have a different byte or none, so the value is
    // compared only here.
    if (GetACP() == 1252) {
        EXPECT_EQ("caf\xE9", static_cast<ztk::string>(
                                 Document::makeFromFile(utf8Path)->root()->getAttribute("Name")));
    }

    EXPECT_THROW(Document::makeFromFile(folder.file("missing.xml")), ZXml::Exception);
    // The folders in this path do not exist, and saving is expected to fail rather than create
    // them.
    EXPECT_THROW(written->saveToFile(folder.file("no\\such\\folder.xml")), ZXml::Exception);
}
