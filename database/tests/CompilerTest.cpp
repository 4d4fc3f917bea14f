// The compiler: the bytes of compiled files, and what a failed compile leaves behind.
#include "VodTestSupport.h"

#include "vod/RegisterOrder.h"
#include "vod/TimingProfile.h"
#include "vod/VodError.h"
#include "vod/VodFormat.h"
#include "vod/XmlDatabaseLoader.h"
#include "vod/XmlFileList.h"

#include <algorithm>

using namespace vod;
using namespace vod::testing;

namespace {

// Makes a folder the current one for a scope and then goes back to the previous one. The current
// folder belongs to the whole process, so without the way back later tests would resolve relative
// paths in the wrong place. Declare it after the TempFolder it enters: it is then destroyed first,
// and the process has left the folder when the TempFolder goes.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder)
    {
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(folder.c_str());
    }
    ~ScopedCurrentFolder() { SetCurrentDirectoryA(m_previous); }

private:
    char m_previous[MAX_PATH] = {};
};

// Returns the names of the plain files in a folder, sorted, because the search promises no order
// and callers compare the whole list. A folder that cannot be searched gives an empty list.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already delivered an entry, so the body runs before the first
    // FindNextFileA. The directory test also drops "." and "..".
    do
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// One database without objects, compiled from "a.xml" given as a relative path so that the
// FilePath text, and with it every offset, is fixed:
//   0 header | 56 database table | 60 index table | 200 group table | 208 string table
//   | 4 or 8 zero bytes | 480 group list | 540 the DatabaseInfo record
TEST(Compiler, DatabaseWithoutObjectsIsLaidOutByteForByte)
{
    // A string record is an owner word, a length word, the text, its terminator and padding. "D1"
    // takes 8 + 2 + 1 = 11 bytes and is padded to 12. "D12" takes exactly 12 and still gets 4
    // more, which makes 16.
    struct Case {
        const char* uid;
        uint32_t uidRecordSize;
        uint32_t tailPadding;
    } const cases[] = {
        {"D1", 12, 8},   // records end on a multiple of 8: 8 zero bytes, not 0
        {"D12", 16, 4},  // a 3-byte text takes 16 bytes: its padding is 4, not 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        cmn::testing::TempFolder folder;
        // The file is compiled as "a.xml" from within the folder. An absolute path would put the
        // temp folder's name into the FilePath text and move the offsets.
        ScopedCurrentFolder current(folder.path());
        writeFile(folder.file("a.xml"), std::string("<database uid=\"") + c.uid +
                                            "\" version=\"1.0\" file_version=\"2\" ckavrel_version=\"7\"/>");
        xml_to_vod({"a.xml"}, folder.file("databases.vod"));
        const FileImage file(readBytes(folder.file("databases.vod")));

        // The longer uid record moves the end of the string table from 472 to 476. The tail
        // padding takes up the difference (472 + 8 = 476 + 4 = 480), so the group list and the
        // object record start at the same offsets in both cases.
        const uint32_t shift = c.uidRecordSize - 12;
        const uint32_t objects = 540;
        // The record takes 112 bytes: uid and property count (8), six properties of 16 bytes (96),
        // and the counts of references and collections (8). The size is asserted because
        // everything below reads at fixed offsets.
        ASSERT_EQ(objects + 112, file.size());
        EXPECT_EQ(0, std::memcmp(file.at(0), kFormatId, 16));
        EXPECT_EQ(file.size(), file.word(16));
        EXPECT_EQ(1u, file.word(20));
        EXPECT_EQ(1u, file.word(24));
        EXPECT_EQ(60u, file.word(28));
        EXPECT_EQ(200u, file.word(32));
        for (uint32_t at = 36; at < 52; at += 4)
            EXPECT_EQ(0u, file.word(at));
        EXPECT_EQ(1u, file.word(52));

        // The database table names the uid; the index has its two entries, both empty.
        EXPECT_EQ(296u, file.word(56));
        // An index entry is a 64-byte key field followed by a count and that many uid offsets.
        // With both counts 0 an entry takes 68 bytes: the keys are at 64 and 132, the counts at
        // 128 and 196, and the group table follows at 200.
        EXPECT_EQ(2u, file.word(60));
        EXPECT_EQ("ObjectType:Connector", file.text(64));
        EXPECT_EQ(0u, file.word(128));
        EXPECT_EQ("ObjectType:ElectronicComponent", file.text(132));
        EXPECT_EQ(0u, file.word(196));
        const auto zeros = [&](uint32_t from, uint32_t to) {
            return std::all_of(file.at(from), file.at(to), [](uint8_t b) { return b == 0; });
        };
        // 20 and 30 are the lengths of the two keys. The rest of each 64-byte field has to be
        // zero, or the same input could compile to different bytes.
        EXPECT_TRUE(zeros(64 + 20, 128));
        EXPECT_TRUE(zeros(132 + 30, 196));

        EXPECT_EQ(1u, file.word(200));
        EXPECT_EQ(480u, file.word(204));

        // String records in text order, each padded to the next multiple of 4.
        const std::vector<std::string> texts = {"",         "1.0",         "2",           "7",
                                                "CKavrelVersion", c.uid,    "DatabaseInfo",
                                                "DatabaseVersion", "FilePath", "FileVersion",
                                                "NoRegisters", "ObjectType", "a.xml",      "false"};
        // Text order here is byte order: digits come before capitals and capitals before small
        // letters. Both uids therefore sort before "DatabaseInfo", and one list of texts serves
        // both cases.
        EXPECT_EQ(texts.size(), file.word(208));
        std::vector<uint32_t> references;
        uint32_t record = 212;
        for (const std::string& text : texts) {
            const uint32_t length = static_cast<uint32_t>(text.size());
            // The first word of a string record leads to the object that has the text as its uid.
            // Texts that are no object's uid hold kNone there.
            const uint32_t owner = text == c.uid ? objects : kNone;
            EXPECT_EQ(owner, file.word(record)) << text;
            EXPECT_EQ(length, file.word(record + 4)) << text;
            EXPECT_EQ(text, file.text(record + 8));
            // The next record starts after the terminator and the padding. For "1.0" that is 8 + 3
            // + 1 + 4 = 16 bytes. The zero check starts at the end of the text and so covers the
            // terminator too.
            const uint32_t next = record + 8 + length + 1 + string_padding(length);
            EXPECT_TRUE(zeros(record + 8 + length, next)) << text;
            // Other parts of the file refer to the text itself, 8 bytes into its record, not to
            // the start of the record.
            references.push_back(record + 8);
            record = next;
        }
        EXPECT_EQ(472u + shift, record);
        EXPECT_EQ(480u, record + c.tailPadding);
        EXPECT_TRUE(zeros(record, 480));

        // The group list holds a count and then the text offsets in string table order. 14 texts
        // take 4 + 56 = 60 bytes, which puts the object record at 540.
        EXPECT_EQ(texts.size(), file.word(480));
        for (size_t i = 0; i < references.size(); ++i)
            EXPECT_EQ(references[i], file.word(480 + 4 + 4 * static_cast<uint32_t>(i)));

        // The DatabaseInfo record: uid, six properties (full name = name), no references or
        // collections.
        const auto ref = [&](const std::string& text) {
            // Gives the file offset of a text by its place in the list above. The text must be in
            // that list, since an unknown one would index past the end of the references.
            return references[std::find(texts.begin(), texts.end(), text) - texts.begin()];
        };
        EXPECT_EQ(ref(c.uid), file.word(objects));
        EXPECT_EQ(6u, file.word(objects + 4));
        // The properties are listed in the order the compiler writes them, which is not sorted.
        // The loop below walks them by position, so a change of order fails here.
        const std::pair<const char*, const char*> properties[] = {
            {"CKavrelVersion", "7"}, {"FileVersion", "2"}, {"DatabaseVersion", "1.0"},
            {"NoRegisters", "false"}, {"FilePath", "a.xml"}, {"ObjectType", "DatabaseInfo"}};
        // Each property takes four words: full name, name, value and a fourth word that is 0 for
        // these plain properties.
        uint32_t entry = objects + 8;
        for (const auto& [name, value] : properties) {
            EXPECT_EQ(ref(name), file.word(entry)) << name;
            EXPECT_EQ(ref(name), file.word(entry + 4)) << name;
            EXPECT_EQ(ref(value), file.word(entry + 8)) << name;
            EXPECT_EQ(0u, file.word(entry + 12)) << name;
            entry += 16;
        }
        EXPECT_EQ(0u, file.word(entry));
        EXPECT_EQ(0u, file.word(entry + 4));
        EXPECT_TRUE(is_valid_file(folder.file("databases.vod")));
    }
}

// The names run against the alphabet (B before A, "second" before "first", Z before Y) and t2
// appears twice in one collection, so sorting or dropping duplicates would show. No object t1 or
// t2 exists: the record keeps the uid texts either way.
TEST(Compiler, ObjectRecordsKeepTheXmlOrder)
{
    CompiledFixture fixture({database("D", R"(
        <object uid="o">
          <property name="[readonly,caseinsensitive]B">x</property>
          <property name="A"/>
          <object_ref name="second" uid="t2"/><object_ref name="first" uid="t1"/>
          <collection name="Z"><object_ref uid="t2"/><object_ref uid="t1"/><object_ref uid="t2"/></collection>
          <collection name="Y"/>
        </object>)")});
    const MappedDatabase db(fixture.output());
    const uint8_t* base = db.base();
    const Record o = db.object("o");
    // Copies just this record, so positions passed to word() count from its start. The sum follows
    // the layout: uid, property count, two properties, reference count, two references, collection
    // count, then Z with three uids (20) and Y with none (8).
    const FileImage file(std::vector<uint8_t>(o, o + 4 + 4 + 32 + 4 + 16 + 4 + 20 + 8));
    // The words in the record are offsets into the whole file, so the texts are looked up from the
    // mapped base and not in the copy.
    const auto text = [&](uint32_t offset) { return std::string(text_at(base, file.word(offset))); };
    EXPECT_EQ("o", text(0));
    EXPECT_EQ(2u, file.word(4));
    // The full name keeps the bracketed prefix and the plain name drops it. The fourth word is 1
    // for this property and 0 for A, which has no prefix.
    EXPECT_EQ("[readonly,caseinsensitive]B", text(8));
    EXPECT_EQ("B", text(12));
    EXPECT_EQ("x", text(16));
    EXPECT_EQ(1u, file.word(20));
    EXPECT_EQ("A", text(24));
    // A property without a value refers to the empty text.
    EXPECT_EQ("", text(32));
    EXPECT_EQ(0u, file.word(36));
    EXPECT_EQ(2u, file.word(40));
    EXPECT_EQ("second", text(44));
    EXPECT_EQ("t2", text(48));
    EXPECT_EQ("first", text(52));
    // A collection is a name, a count and its uids. Z fills 64 to 83, so Y begins at 84 and ends
    // the record with a count of 0.
    EXPECT_EQ(2u, file.word(60));
    EXPECT_EQ("Z", text(64));
    EXPECT_EQ(3u, file.word(68));
    EXPECT_EQ("t2", text(72));
    EXPECT_EQ("t1", text(76));
    EXPECT_EQ("t2", text(80));
    EXPECT_EQ("Y", text(84));
    EXPECT_EQ(0u, file.word(88));
}

// Two objects hold the same collection and differ in their ObjectType: only the RegisterBlock is
// sorted. The registers come after both objects in the XML, so their addresses are not yet known
// when the block is read.
TEST(Compiler, RegistersOfARegisterBlockAreSortedByAddress)
{
    const std::string registers = R"(<collection name="Registers"><object_ref uid="rNone"/>
        <object_ref uid="r10"/><object_ref uid="r8"/><object_ref uid="rA"/></collection>)";
    // The addresses are 16, 8 and 10, written with a small and a capital X, with leading zeros and
    // with a flag prefix on one property name. None of this may affect the order 8, 10, 16.
    CompiledFixture fixture({database("D", R"(
        <object uid="block"><property name="Name">b</property>
          <property name="ObjectType">RegisterBlock</property>)" + registers + R"(</object>
        <object uid="plain"><property name="ObjectType">Other</property>)" + registers + R"(</object>
        <object uid="r10"><property name="Address">0x10</property></object>
        <object uid="r8"><property name="[readonly]Address">0X8</property></object>
        <object uid="rA"><property name="Address">0x0000000a</property></object>
        <object uid="rNone"><property name="Width">8</property></object>)")});
    const MappedDatabase db(fixture.output());
    const auto uids = [&](const char* object) {
        std::vector<std::string> result;
        for (const char* uid : get_collection_uids(db.base(), db.object(object), "Registers"))
            result.push_back(uid);
        return result;
    };
    // A member without an address keeps its place after those that have one.
    EXPECT_EQ((std::vector<std::string>{"r8", "rA", "r10", "rNone"}), uids("block"));
    // An object of another type keeps the order of the XML, including the member without an
    // address in first place.
    EXPECT_EQ((std::vector<std::string>{"rNone", "r10", "r8", "rA"}), uids("plain"));
}

// An address is a two-character prefix followed by hexadecimal digits that fit 32 bits. A refused
// text gives an empty result and not 0, which is itself a possible address.
TEST(Compiler, RegisterAddressesMustBeNumbers)
{
    EXPECT_EQ(0x10u, parse_register_address(L"0x10"));
    EXPECT_EQ(0xFFFFFFFFu, parse_register_address(L"0xFFFFFFFF"));
    // Only "34" is read, as hexadecimal.
    EXPECT_EQ(0x34u, parse_register_address(L"1234"));  // the prefix is skipped unread
    // Refused are texts with nothing after the prefix ("", "0x", "8"), a character that is no
    // hexadecimal digit, a value of 33 bits and a blank before the digits.
    for (const wchar_t* bad : {L"", L"0x", L"8", L"0x1G", L"0x100000000", L"0x 1"})
        EXPECT_FALSE(parse_register_address(bad)) << bad;
}

// The chip states its type twice and must still be listed once. The flag prefix on dev's property
// and its group make no difference, and a Register does not enter the index at all.
TEST(Compiler, IndexListsEachComponentAndConnectorOnce)
{
    CompiledFixture fixture({database("D", R"(
        <object uid="chip"><property name="ObjectType">ElectronicComponent</property>
                           <property name="ObjectType">ElectronicComponent</property></object>
        <object uid="dev" index="G"><property name="[x]ObjectType">ElectronicComponent</property></object>
        <object uid="ddc"><property name="ObjectType">Connector</property></object>
        <object uid="other"><property name="ObjectType">Register</property></object>)")});
    const FileImage file = fixture.image();
    const MappedDatabase db(fixture.output());
    const uint32_t table = file.word(28);
    ASSERT_EQ(2u, file.word(table));
    EXPECT_EQ("ObjectType:Connector", file.text(table + 4));
    ASSERT_EQ(1u, file.word(table + 68));
    EXPECT_EQ("ddc", file.text(file.word(table + 72)));
    // The second entry starts where the first one ends: the table's count (4), the key field (64),
    // the entry's count (4) and one uid offset (4) make 76. With another number of connectors this
    // offset would move.
    const uint32_t second = table + 76;
    EXPECT_EQ("ObjectType:ElectronicComponent", file.text(second));
    ASSERT_EQ(2u, file.word(second + 64));
    EXPECT_EQ("chip", file.text(file.word(second + 68)));
    EXPECT_EQ("dev", file.text(file.word(second + 72)));
}

// Both index and preload name a group. Y and Z tie at two texts, so the name decides although Z
// comes first in the XML. X has three texts and follows them despite its earlier name.
TEST(Compiler, GroupTableListsSmallGroupsFirstThenByName)
{
    CompiledFixture fixture({database("D", R"(
        <object uid="z1" index="Z"/><object uid="y1" preload="Y"/>
        <object uid="x1" index="X"/><object uid="x2" index="X"/>)")});
    const FileImage file = fixture.image();
    const uint32_t table = file.word(32);
    ASSERT_EQ(4u, file.word(table));
    std::vector<std::pair<uint32_t, std::string>> lists;
    for (uint32_t g = 0; g < 4; ++g) {
        const uint32_t list = file.word(table + 4 + 4 * g);
        // Only the first list is checked for a multiple of 8, as it is the one that the zero bytes
        // after the string table align.
        if (g == 0) {
            EXPECT_EQ(0u, list % 8);
        }
        // The first text of a list is the empty one; the second names the group here.
        lists.emplace_back(file.word(list), file.text(file.word(list + 8)));
    }
    // Y and Z hold two texts each ("" and the uid), X three, the unnamed group the rest.
    EXPECT_EQ(2u, lists[0].first);
    EXPECT_EQ("y1", lists[0].second);
    EXPECT_EQ(2u, lists[1].first);
    EXPECT_EQ("z1", lists[1].second);
    EXPECT_EQ(3u, lists[2].first);
    EXPECT_EQ("x1", lists[2].second);
    EXPECT_GT(lists[3].first, 3u);
}

// The second definition comes from a later file of the same compile. Both a lookup by uid and a
// reference from another object must arrive at it.
TEST(Compiler, LaterObjectWithTheSameUidWins)
{
    CompiledFixture fixture({database("D", R"(<object uid="dup"><property name="v">1</property></object>)"),
                             database("E", R"(<object uid="dup"><property name="v">2</property></object>
                                              <object uid="ref"><object_ref name="to" uid="dup"/></object>)")});
    const MappedDatabase db(fixture.output());
    EXPECT_STREQ("2", get_property_value(db.base(), db.object("dup"), "v"));
    EXPECT_EQ(db.object("dup"), get_referenced_object(db.base(), db.object("ref"), "to"));
    // The earlier record stays in the file: the first record after the group lists.
    const FileImage file = fixture.image();
    // The list offsets start one word into the group table, so the last one is at table + 4 *
    // count. With a table at 200 and one group that is 204.
    const uint32_t lastList = file.word(file.word(32) + 4 * file.word(file.word(32)));
    // A list takes one word for its count and one for each text, so a last list at 480 with 14
    // texts ends at 540, where the first record starts.
    const uint32_t firstRecord = lastList + 4 + 4 * file.word(lastList);
    // A record begins with the offset of its uid text, so this shows that the first record is a
    // "dup", and the next check that it is not the one a lookup returns.
    EXPECT_EQ(find_string(db.base(), "dup"), file.word(firstRecord));
    EXPECT_NE(db.base() + firstRecord, db.object("dup"));
}

TEST(Compiler, FailedCompileLeavesNoUsableFile)
{
    const std::string badBlock = database("D", R"(
        <object uid="block"><property name="ObjectType">RegisterBlock</property>
          <collection name="Registers"><object_ref uid="r"/></collection></object>
        <object uid="r"><property name="Address">0xZZ</property></object>)");
    cmn::testing::TempFolder folder;
    writeFile(folder.file("bad.xml"), badBlock);

    // Written in place, the file keeps 0 in its size word.
    xmlDatabaseLoader loader;
    // Loading and indexing accept the bad address. It is noticed only in save_vod, when the
    // block's registers are put in order, and by then the output file has been started.
    loader.load({folder.file("bad.xml")});
    build_index(loader);
    const std::string direct = folder.file("direct.vod");
    EXPECT_TRUE(failsWith([&] { save_vod(loader, direct); },
                          "register block 'block': register 'r' has the invalid Address '0xZZ'"));
    const FileImage partial(readBytes(direct));
    // The size word ends at byte 20, so a shorter file could not be read below.
    ASSERT_GE(partial.size(), 20u);
    EXPECT_EQ(0, std::memcmp(partial.at(0), kFormatId, 16));
    // The format id is already in place, so the size word is what tells an unfinished file from a
    // complete one.
    EXPECT_EQ(0u, partial.word(16));
    EXPECT_FALSE(is_valid_file(direct));
    // Removed so that the listing at the end shows only what the xml_to_vod calls leave.
    DeleteFileA(direct.c_str());

    // Through xml_to_vod a failed compile, while loading or while writing, leaves the previous
    // file as it was and no temporary file.
    writeFile(folder.file("good.xml"), database("G", ""));
    const std::string output = folder.file("databases.vod");
    xml_to_vod({folder.file("good.xml")}, output);
    const std::vector<uint8_t> before = readBytes(output);
    // Cut off in the middle, this document fails while it is loaded, whereas bad.xml fails while
    // the output is written. The two calls below cover both stages.
    writeFile(folder.file("truncated.xml"), database("T", "<object uid=\"x\">").substr(0, 50));
    EXPECT_TRUE(failsWith([&] { xml_to_vod({folder.file("truncated.xml")}, output); },
                          "not well-formed XML"));
    EXPECT_TRUE(failsWith([&] { xml_to_vod({folder.file("bad.xml")}, output); }, "invalid Address"));
    EXPECT_EQ(before, readBytes(output));
    // The complete listing is compared, so a leftover temporary file is noticed whatever its name.
    EXPECT_EQ((std::vector<std::string>{"bad.xml", "databases.vod", "good.xml", "truncated.xml"}),
              filesIn(folder.path()));
}

TEST(Compiler, NonAsciiTextsAreFoundInTheAnsiCodePage)
{
    // The byte values expected below hold only for this code page.
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs code page 1252";
    // UTF-16 puts U+00E9 before U+20AC; code page 1252 puts 0x80 (the euro) before 0xE9.
    CompiledFixture fixture({"<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                             database("D", "<object uid=\"\xC3\xA9t\xC3\xA9\"/><object uid=\"\xE2\x82\xAC\"/>"
                                           "<object uid=\"z\"/>")});
    const MappedDatabase db(fixture.output());
    // The uids enter as UTF-8 and are looked up as code page bytes: C3 A9 has become E9, and E2 82
    // AC has become 80. If the table were sorted in one order and searched in the other, such a
    // uid could be missed.
    for (const char* uid : {"\xE9t\xE9", "\x80", "z"})
        EXPECT_STREQ(uid, get_uid(db.base(), db.object(uid)));
}

// The extension matches in either case and must end the name, so "c.xml.bak" is left out. Folders
// are not filtered: "sub.xml" is listed like a file.
TEST(Compiler, ListsTheXmlFilesOfAFolder)
{
    cmn::testing::TempFolder folder;
    for (const char* name : {"a.xml", "B.XML", "notes.txt", "c.xml.bak"})
        writeFile(folder.file(name), "x");
    CreateDirectoryA(folder.file("sub.xml").c_str(), nullptr);
    for (const std::string& given : {folder.path(), folder.path() + "\\", folder.path() + "/"}) {
        // The old entry must disappear, which shows that the list is replaced and not added to.
        std::vector<std::string> files = {"stale"};
        list_xml_files(given, files);
        // The order of the listing is not fixed. Sorting by bytes puts "B.XML" before "a.xml".
        std::sort(files.begin(), files.end());
        // A missing separator is added as a backslash, one already there is not doubled, and a
        // trailing slash stays as given.
        const std::string prefix = given.back() == '/' ? given : folder.path() + "\\";
        EXPECT_EQ((std::vector<std::string>{prefix + "B.XML", prefix + "a.xml", prefix + "sub.xml"}), files);
    }
    std::vector<std::string> files = {"stale"};
    list_xml_files("", files);
    EXPECT_TRUE(files.empty());
    list_xml_files(folder.file("sub.xml"), files);
    EXPECT_TRUE(files.empty());
}

TEST(Compiler, TimingTotalsAccumulateOverCompiles)
{
    // The totals belong to the whole process and other tests compile too, so only the increase is
    // compared.
    const uint32_t loads = TimingProfile::xmlToVod().totals().hits;
    const uint32_t saves = TimingProfile::saveVod().totals().hits;
    {
        // Each fixture compiles once when it is constructed, which adds one hit to both profiles.
        CompiledFixture first({database("D", "")});
        CompiledFixture second({database("D", "")});
    }
    EXPECT_EQ(loads + 2, TimingProfile::xmlToVod().totals().hits);
    EXPECT_EQ(saves + 2, TimingProfile::saveVod().totals().hits);

    // CPU times count units of 100 ns, real time counts milliseconds, and every division drops the
    // remainder: 123456 units print as 12345us and 1001ms over 2 hits as 500ms. The last figure
    // averages both process times: 123456 + 7890 = 131346 units are 13.1ms, or 6ms a hit.
    TimingTotals totals;
    totals.hits = 2;
    totals.threadUser = 25;
    totals.threadKernel = 15;
    totals.processUser = 123456;
    totals.processKernel = 7890;
    totals.realTime = 1001;
    EXPECT_EQ("vodCompiler__xml_to_vod.txt: 2 hit(s)\n"
              "pu:12345us,\tpk:789us,\ttu:2us,\ttk:1us,\trt:1001ms,\trt_avr:500ms,\tpuk_avr:6ms\n",
              TimingProfile::report("vodCompiler__xml_to_vod.txt", totals));
}

// The profiles are shared by the whole process, and their report paths follow the output of the
// latest compile. The fixture therefore has to exist before the paths are read.
TEST(Compiler, TimingReportsGoBesideTheCompiledFileAndKeepTheLastBlocks)
{
    CompiledFixture fixture({database("D", "")});
    const std::string folder = fixture.output().substr(0, fixture.output().find_last_of('\\'));
    EXPECT_EQ(folder + "\\vodCompiler__xml_to_vod.txt", TimingProfile::xmlToVod().reportPath());
    EXPECT_EQ(folder + "\\vodCompiler__save_vod.txt", TimingProfile::saveVod().reportPath());

    const std::string name = "vodCompiler__save_vod.txt";
    // The hit count serves to tell the blocks apart. The other figures are the same in each.
    const auto block = [&](int hits) {
        return name + ": " + std::to_string(hits) + " hit(s)\npu:1us,\tpk:0us,\ttu:1us,\ttk:0us,\trt:0ms,\trt_avr:0ms,\tpuk_avr:0ms\n";
    };
    std::string report;
    // Each run feeds the kept text back in, as successive compiles do. With a limit of 3, the
    // fourth run drops block 1 and the fifth drops block 2.
    for (int run = 1; run <= 5; ++run)
        report = TimingProfile::keptReport(report, name, block(run), 3);
    EXPECT_EQ(block(3) + block(4) + block(5), report);
    // Text before the first block (another program's, or a cut block) goes first.
    EXPECT_EQ(block(5) + block(6), TimingProfile::keptReport("stray\n" + block(5), name, block(6), 2));
}
