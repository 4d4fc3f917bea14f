// The XML loader: what becomes of elements, attributes and texts, and where texts are grouped.
#include "VodTestSupport.h"

#include "vod/VodError.h"
#include "vod/XmlDatabaseLoader.h"

using namespace vod;
using namespace vod::testing;

namespace {

// Feeds small XML documents to the loader and checks the objects, properties, databases and string
// groups that come out. LoadedFixture writes the documents to a temporary folder, loads them in
// one call and offers lookups by uid and property name; the text overloads turn the loader's
// strings into std::wstring for comparison. Tests that expect a failure skip the fixture and call
// the loader directly, since an exception from load would leave the fixture's constructor.
std::wstring text(const xmlStringData* string)
{
    return std::wstring(string->text);
}

std::wstring text(const SharedString& string)
{
    return text(string.get());
}

class LoadedFixture {
public:
    // The documents go through a single load call in the order given, so a test can check how a
    // later file affects objects of an earlier one.
    explicit LoadedFixture(const std::vector<std::string>& documents)
        : m_files(writeDocuments(m_folder, documents))
    {
        m_loader.load(m_files);
    }

    const xmlDatabaseLoader& loader() const { return m_loader; }
    const std::vector<std::string>& files() const { return m_files; }

    // Returns null for an unknown uid. The loop does not stop at a match, so the last object with
    // the uid would win.
    const xmlObject* object(std::wstring_view uid) const
    {
        const xmlObject* found = nullptr;
        for (const auto& object : m_loader.objects())
            if (object->uid->text == uid)
                found = object.get();
        return found;
    }
    // Compares the name without its flag prefix and returns the first match, so a repeated name
    // such as "Columns" has to be read by index. The uid must exist, because the result of
    // object() is dereferenced unchecked.
    const xmlProperty* property(std::wstring_view uid, std::wstring_view name) const
    {
        for (const auto& property : object(uid)->properties)
            if (property->name->text == name)
                return property.get();
        return nullptr;
    }
    std::wstring value(std::wstring_view uid, std::wstring_view name) const
    {
        const xmlProperty* found = property(uid, name);
        return found ? text(found->value) : L"<none>";
    }
    // The name of the group that holds the text.
    std::wstring groupOf(std::wstring_view text) const
    {
        for (const auto& group : m_loader.stringGroups().sorted())
            for (const xmlStringData* string : group.strings)
                if (string->text == text)
                    return group.group->name();
        return L"<none>";
    }

private:
    // Must stay declared before m_files: members are initialized in this order, and writeDocuments
    // needs the folder to exist. It is also destroyed last, after the loader.
    cmn::testing::TempFolder m_folder;
    std::vector<std::string> m_files;
    xmlDatabaseLoader m_loader;
};

} // namespace

// Flags count only when the name starts with "[" and a "]" follows. The full name keeps the prefix
// in every case, while the stripped name may end up empty.
TEST(Loader, PropertyNameFlags)
{
    struct Case {
        const char* name;
        const wchar_t* stripped;
        bool caseInsensitive;
    } const cases[] = {
        {"[readonly,caseinsensitive]Name", L"Name", true},
        {"[readonly]Name", L"Name", false},
        {"Name", L"Name", false},
        {"[caseinsensitive]", L"", true},
        {"Name[caseinsensitive", L"Name[caseinsensitive", false},  // no "]": no flags
        {"[a]caseinsensitive]x", L"caseinsensitive]x", false},  // flags end at the first "]"
    };
    for (const Case& c : cases) {
        LoadedFixture fixture({database("D", "<object uid=\"o\"><property name=\"" +
                                                 std::string(c.name) + "\">v</property></object>")});
        const auto& property = *fixture.object(L"o")->properties.at(0);
        // Widens char by char, which is enough because the names in the table are ASCII.
        const std::wstring full(c.name, c.name + std::strlen(c.name));
        EXPECT_EQ(full, text(property.fullName)) << c.name;
        EXPECT_EQ(c.stripped, text(property.name)) << c.name;
        EXPECT_EQ(c.caseInsensitive, property.caseInsensitive) << c.name;
    }
}

// Covers how the pieces of text the parser delivers turn into one value.
TEST(Loader, PropertyValues)
{
    LoadedFixture fixture({database("D", R"(<object uid="o">
        <property name="none"/>
        <property name="open"></property>
        <property name="blank">  
	 </property>
        <property name="split">first<!-- note -->second</property>
        <property name="entity">a&amp;b &lt;c&gt;</property>
        <property name="cdata"><![CDATA[raw]]></property>
        <property name="nested">x<ignored>inner</ignored></property>
        <property name="padded">  v  </property>
      </object>)")});
    EXPECT_EQ(L"", fixture.value(L"o", L"none"));
    EXPECT_EQ(L"", fixture.value(L"o", L"open"));
    // Text made up of blanks and line breaks counts as no value, whereas blanks around real text
    // are kept, as "padded" shows below.
    EXPECT_EQ(L"", fixture.value(L"o", L"blank"));
    // The XML comment splits the content into two texts, and the later one replaces the earlier
    // instead of being appended.
    EXPECT_EQ(L"second", fixture.value(L"o", L"split"));
    // Entities do not split a text the way a comment does: the whole value arrives in one piece.
    EXPECT_EQ(L"a&b <c>", fixture.value(L"o", L"entity"));
    EXPECT_EQ(L"", fixture.value(L"o", L"cdata"));
    // The text of the skipped element neither replaces nor extends the value read before it.
    EXPECT_EQ(L"x", fixture.value(L"o", L"nested"));
    EXPECT_EQ(L"  v  ", fixture.value(L"o", L"padded"));
}

TEST(Loader, ElementsOutOfPlaceAreSkippedWithTheirContent)
{
    LoadedFixture fixture({R"(<root xmlns:k="urn:k">)" +
                           database("D", R"(
        <object uid="outer">
          <property name="a">1</property>
          <object uid="inner"><property name="b">2</property></object>
          <unknown><property name="c">3</property></unknown>
          <k:property name="d">4</k:property>
        </object>
        <property name="loose">5</property>
        <object_ref name="r" uid="outer"/>)") +
                           R"(<other><database uid="E" version="1" file_version="2"
                               ckavrel_version="7"><object uid="deep"/></database></other>
                             </root>)"});
    const xmlObject* outer = fixture.object(L"outer");
    ASSERT_NE(nullptr, outer);
    // Only "a" and "d" count: "b" belongs to the nested object and "c" to the unknown element, and
    // neither may leak into the outer object.
    ASSERT_EQ(2u, outer->properties.size());
    EXPECT_EQ(L"a", text(outer->properties[0]->name));
    EXPECT_EQ(L"d", text(outer->properties[1]->name));  // prefixes are ignored
    EXPECT_EQ(nullptr, fixture.object(L"inner"));
    // A database starts wherever it stands, also inside an element that is skipped.
    EXPECT_NE(nullptr, fixture.object(L"deep"));
    // D is wrapped in a root element and E in a skipped one; both are found, in document order.
    ASSERT_EQ(2u, fixture.loader().databases().size());
    EXPECT_EQ(L"E", text(fixture.loader().databases()[1]->uid));
}

// The order of the objects matters here, since a text's group depends on where it was first met.
// "Shared" is met under A and again under B, and "late" is referred to before its object appears.
TEST(Loader, TextsAreGroupedByIndexOrPreload)
{
    LoadedFixture fixture({database("D", R"(
        <object uid="early"><object_ref name="next" uid="late"/></object>
        <object uid="first" index="A"><property name="Shared">a1</property></object>
        <object uid="second" preload="B"><property name="Shared">b1</property></object>
        <object uid="late" index="B"/>
        <object uid="block" index="R">
          <property name="ObjectType">RegisterBlock</property>
          <collection name="Registers"><object_ref uid="reg1"/></collection>
          <property name="After">r1</property>
        </object>)")});
    // A name used by two groups stays in the group that used it first.
    EXPECT_EQ(L"A", fixture.groupOf(L"Shared"));
    // The object "second" has no index, so its preload names the group.
    EXPECT_EQ(L"B", fixture.groupOf(L"b1"));
    // A uid met earlier as a reference moves into its object's group.
    EXPECT_EQ(L"B", fixture.groupOf(L"late"));
    // Neither index nor preload is given, so the text lands in the unnamed group.
    EXPECT_EQ(L"", fixture.groupOf(L"early"));
    // Register uids go to the unnamed group; the block's later texts go back to its own.
    EXPECT_EQ(L"", fixture.groupOf(L"reg1"));
    EXPECT_EQ(L"R", fixture.groupOf(L"r1"));
    EXPECT_EQ(L"R", fixture.groupOf(L"block"));
    // Each group has its own empty text.
    const auto groups = fixture.loader().stringGroups().sorted();
    // The unnamed group, A, B and R.
    ASSERT_EQ(4u, groups.size());
    // The empty text also has to come first within its group.
    for (const auto& group : groups)
        EXPECT_EQ(L"", group.strings.front()->text);
}

// The loader adds one object per database, carrying the database's uid and its attributes as
// properties. It comes after the objects the database itself contains.
TEST(Loader, DatabaseInfoFollowsTheDatabaseObjects)
{
    LoadedFixture fixture({R"(<database uid="D1" version="3.2" file_version="5" ckavrel_version="7.4">
                                <database_ref uid="D0"/><object uid="o"/></database>)",
                           R"(<database uid="D2" version="1" file_version="1" ckavrel_version="7"
                                no_registers="true"/>)"});
    const auto& objects = fixture.loader().objects();
    // "o", then the added objects for D1 and D2; D2 has no objects of its own.
    ASSERT_EQ(3u, objects.size());
    EXPECT_EQ(L"o", text(objects[0]->uid));
    EXPECT_EQ(L"D1", text(objects[1]->uid));
    // The uid string points back to the object it identifies.
    EXPECT_EQ(objects[1].get(), objects[1]->uid->owner);

    std::vector<std::pair<std::wstring, std::wstring>> properties;
    for (const auto& property : objects[1]->properties) {
        EXPECT_EQ(property->fullName, property->name);
        EXPECT_FALSE(property->caseInsensitive);
        properties.emplace_back(text(property->name), text(property->value));
    }
    // Widening byte by byte gives the right text as long as the temporary path is ASCII.
    const std::wstring path(fixture.files()[0].begin(), fixture.files()[0].end());
    // Vectors compare element by element, so the order of the properties is checked as well. D1
    // has no no_registers attribute, which yields "false" rather than a missing property.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"CKavrelVersion", L"7.4"}, {L"FileVersion", L"5"},  {L"DatabaseVersion", L"3.2"},
        {L"NoRegisters", L"false"},  {L"FilePath", path},     {L"ObjectType", L"DatabaseInfo"}};
    EXPECT_EQ(expected, properties);
    EXPECT_EQ(L"true", fixture.value(L"D2", L"NoRegisters"));
    EXPECT_EQ(L"D0", text(fixture.loader().databases()[0]->references.at(0)->uid));
}

// The loader collects the property names of registers and bit fields and attaches them to the
// component as "Columns" properties, one for each file here.
TEST(Loader, RegisterPropertyNamesBecomeTheComponentsColumns)
{
    LoadedFixture fixture({database("D1", R"(
        <object uid="chip"><property name="ObjectType">ElectronicComponent</property></object>
        <object uid="r1"><property name="ObjectType">Register</property>
                         <property name="[readonly]Width">8</property></object>)"),
                           // The chip of an earlier file takes the columns of this one.
                           database("D2", R"(
        <object uid="f1"><property name="Offset">0</property>
                         <property name="ObjectType">Bitfield</property></object>
        <object uid="other"><property name="Unrelated">x</property></object>)")});
    const auto& properties = fixture.object(L"chip")->properties;
    // The chip's own ObjectType plus one "Columns" for D1 and one for D2.
    ASSERT_EQ(3u, properties.size());
    EXPECT_EQ(L"Columns", text(properties[1]->fullName));
    // The stripped name is listed: "[readonly]Width" appears as "Width".
    EXPECT_EQ(L"ObjectType,Width", text(properties[1]->value));
    // ObjectType comes first although f1 lists Offset before it. "Unrelated" is absent because its
    // object is neither a register nor a bit field.
    EXPECT_EQ(L"ObjectType,Offset", text(properties[2]->value));
}

// Each document breaks one rule, and the error has to give both the place and the reason. An
// object_ref needs a name directly under an object, but inside a collection it needs just a uid.
TEST(Loader, BrokenFilesFailNamingFileAndPlace)
{
    const std::string object = "<object uid=\"o\"><property name=\"p\">v</property></object>";
    struct Case {
        std::string document;
        std::string message;
    } const cases[] = {
        {database("D", object).substr(0, 60), "not well-formed XML"},
        {"<!DOCTYPE database [<!ENTITY x \"y\">]>" + database("D", object), "not well-formed XML"},
        {database("D", object) + "<tail>", "not well-formed XML"},
        {"<database version=\"1\" file_version=\"2\" ckavrel_version=\"7\"/>",
         "element \"database\" lacks the attribute \"uid\""},
        {"<database uid=\"D\" version=\"1\" ckavrel_version=\"7\"/>",
         "element \"database\" lacks the attribute \"file_version\""},
        {database("D", "<object><property name=\"p\">v</property></object>"),
         "element \"object\" lacks the attribute \"uid\""},
        {database("D", "<object uid=\"o\"><property>v</property></object>"),
         "element \"property\" lacks the attribute \"name\""},
        {database("D", "<object uid=\"o\"><collection/></object>"),
         "element \"collection\" lacks the attribute \"name\""},
        {database("D", "<object uid=\"o\"><object_ref uid=\"x\"/></object>"),
         "element \"object_ref\" lacks the attribute \"name\""},
        {database("D", "<object uid=\"o\"><collection name=\"c\"><object_ref/></collection></object>"),
         "element \"object_ref\" lacks the attribute \"uid\""},
    };
    for (const Case& c : cases) {
        cmn::testing::TempFolder folder;
        const std::string path = folder.file("broken.xml");
        writeFile(path, c.document);
        // Both checks use a fresh loader, so nothing left from the first failed load can influence
        // the second.
        xmlDatabaseLoader loader;
        EXPECT_TRUE(failsWith([&] { loader.load({path}); }, path + ", line 1, column ")) << c.document;
        EXPECT_TRUE(failsWith([&] { xmlDatabaseLoader().load({path}); }, c.message)) << c.document;
    }
    cmn::testing::TempFolder folder;
    // The path is only composed, never written, so opening it has to fail.
    const std::string missing = folder.file("missing.xml");
    EXPECT_TRUE(failsWith([&] { xmlDatabaseLoader().load({missing}); }, "cannot open '" + missing + "'"));
}

// Covers input that is empty, cut off, wrongly encoded or simply some other XML. A cut file must
// fail too, rather than load with the objects read up to that point.
TEST(Loader, InputThatIsNoSoundChipDatabaseFailsNamingTheFile)
{
    const std::string status = database("D", "<object uid=\"o\"><property name=\"Name\">STATUS</property></object>");
    std::string nulInText = status;
    // Overwrites the "A", giving "ST", a NUL and "TUS". The length stays the same, so the rest of
    // the document is still written after the NUL.
    nulInText[nulInText.find("STATUS") + 2] = '\0';
    // The cuts are found by search: adding 6 ends right behind "STATUS", adding 9 right behind
    // "</object>", which leaves the database element open. In the Latin-1 case the byte E4
    // followed by a quote is no valid UTF-8 sequence.
    struct Case {
        std::string name;
        std::string document;
        std::string message;
    } const cases[] = {
        {"empty", "", "is empty: not a chip database"},
        {"bare byte-order mark", "\xEF\xBB\xBF", "is empty: not a chip database"},
        {"UTF-16 byte-order mark", "\xFF\xFE", "is empty: not a chip database"},
        {"no database element", "<?xml version=\"1.0\"?><catalog><object uid=\"o\"/></catalog>",
         "holds no \"database\" element: not a chip database"},
        {"cut inside a text", status.substr(0, status.find("STATUS") + 6), ", line 1, column "},
        {"cut after an element", status.substr(0, status.find("</object>") + 9), "the file ends inside an element"},
        {"NUL after an element", status.substr(0, status.find("</object>") + 9) + '\0' + "</database>",
         "the file ends inside an element"},
        {"NUL inside a text", nulInText, ", line 1, column "},
        {"Latin-1 declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + database("D", "<object uid=\"chip\xE4\"/>"),
         ", line 1, column "},
    };
    for (const Case& c : cases) {
        // Failures are labelled by the case name, because some documents are empty or hold bytes
        // that print badly.
        SCOPED_TRACE(c.name);
        cmn::testing::TempFolder folder;
        const std::string path = folder.file("input.xml");
        writeFile(path, c.document);
        EXPECT_TRUE(failsWith([&] { xmlDatabaseLoader().load({path}); }, path));
        EXPECT_TRUE(failsWith([&] { xmlDatabaseLoader().load({path}); }, c.message));
    }
}

TEST(Loader, UidsThatTheCodePageCannotHoldAreRefused)
{
    // Neither letter is in code page 1252: both uids would be "?1" in the file, one object lost.
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs code page 1252";
    // The literals are split before the "1" because a hex escape would otherwise take the digit as
    // part of itself.
    const std::string objects = "<object uid=\"\xCE\xA9" "1\"/><object uid=\"\xD0\x96" "1\"/>";
    // The second body has the letter only in a reference, so uids that are merely referred to are
    // checked as well.
    for (const std::string& body : {objects, std::string("<object uid=\"o\"><object_ref name=\"r\" uid=\"\xD0\x96\"/></object>")}) {
        cmn::testing::TempFolder folder;
        const std::string path = folder.file("uids.xml");
        writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + database("D", body));
        EXPECT_TRUE(failsWith([&] { xmlDatabaseLoader().load({path}); }, "a uid with characters outside the code page"))
            << body;
    }
    // Texts that are no keys still share their 8-bit form, and a uid of the code page loads.
    const LoadedFixture fixture({"<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                                 database("D", "<object uid=\"\xC3\xA9" "1\"><property name=\"v\">\xCE\xA9</property>"
                                               "<property name=\"w\">\xD0\x96</property></object>")});
    // The object itself and the information object added for its database.
    ASSERT_EQ(2u, fixture.loader().objects().size());
    size_t questionMarks = 0;
    for (const auto& group : fixture.loader().stringGroups().sorted())
        for (const xmlStringData* string : group.strings)
            questionMarks += string->ansi == "?";
    // Two different values are loaded, yet a single string has the 8-bit form "?"; a count of 2
    // would mean that they no longer share it.
    EXPECT_EQ(1u, questionMarks);
}
