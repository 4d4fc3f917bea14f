// The reader: look-ups and searches straight from a mapped compiled file.
#include "VodTestSupport.h"

#include "vod/ReaderCache.h"

#include "vod/VodFormat.h"

#include "GeneratedDatabase.h"

#include <atomic>
#include <thread>

using namespace vod;
using namespace vod::testing;

namespace {

// Text of the first chip's file. The reference Broken and the collection Bad both name the uid
// nowhere, which belongs to no object, so the tests can tell "is listed" from "can be resolved".
// Vendor is stored in lower case and Family with a capital, both marked caseinsensitive, while
// Name is an ordinary property. connA has no index attribute.
const std::string kChipA = database("DA", R"(
    <object uid="chipA" index="ChipA">
      <property name="ObjectType">ElectronicComponent</property>
      <property name="Name">Scaler</property>
      <property name="[readonly,caseinsensitive]Vendor">halvex</property>
      <property name="[caseinsensitive]Family">Mixed</property>
      <object_ref name="Bus" uid="busA"/>
      <object_ref name="Broken" uid="nowhere"/>
      <collection name="Features">
        <object_ref uid="featDdc"/><object_ref uid="featCache"/><object_ref uid="featI2c"/>
      </collection>
      <collection name="Bad"><object_ref uid="nowhere"/></collection>
    </object>
    <object uid="busA" index="ChipA"><property name="ObjectType">Bus</property></object>
    <object uid="featDdc" index="ChipA"><property name="PhysicalConnector">DDC</property>
                                        <property name="FeatureType">Messenger</property></object>
    <object uid="featCache" index="ChipA"><property name="FeatureType">RegisterCache</property></object>
    <object uid="featI2c" index="ChipA">
      <property name="[caseinsensitive]PhysicalConnector">i2c</property></object>
    <object uid="regA1" index="ChipA"><property name="ObjectType">Register</property>
                                      <property name="Name">CTRL</property></object>
    <object uid="connA"><property name="ObjectType">Connector</property>
                        <property name="Name">DDC</property></object>)");

// Text of the second chip's file. regB1 shares the Name CTRL with regA1 of the first chip, so a
// search by that name has to return objects of both files.
const std::string kChipB = database("DB", R"(
    <object uid="chipB" index="ChipB"><property name="ObjectType">ElectronicComponent</property>
                                      <property name="Name">Timer</property></object>
    <object uid="regB1" index="ChipB"><property name="ObjectType">Register</property>
                                      <property name="Name">CTRL</property></object>
    <object uid="regB2" index="ChipB"><property name="ObjectType">Register</property>
                                      <property name="Name">STATUS</property></object>)");

// Runs look-ups and searches on one file compiled from both chips. The compiled fixture is shared
// by the suite, while each test maps the output anew through m_db. GoogleTest calls SetUpTestSuite
// before it constructs the first test object, and m_db's initializer depends on that because it
// dereferences s_fixture.
class Reader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fixture = new CompiledFixture({kChipA, kChipB}); }
    static void TearDownTestSuite() { delete s_fixture; }

    const uint8_t* base() const { return m_db.base(); }
    Record object(const char* uid) const { return m_db.object(uid); }
    // Turns the found records into uids, so that a failed comparison prints readable names. The
    // expected lists are compared as vectors, so the order of the results counts as well.
    std::vector<std::string> found(const TextFilter& filter) const
    {
        return m_db.uids(find_objects(base(), filter));
    }
    // Succeeds only if the action throws a std::exception whose whole message equals the given
    // one; a message that merely contains it fails. The failure text says whether another message
    // came or nothing was thrown.
    template <typename Action>
    ::testing::AssertionResult fails(Action action, const std::string& message) const
    {
        try {
            action();
        } catch (const std::exception& error) {
            if (message == error.what())
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "message: " << error.what();
        }
        return ::testing::AssertionFailure() << "nothing thrown";
    }

    static CompiledFixture* s_fixture;
    MappedDatabase m_db{s_fixture->output()};
};

CompiledFixture* Reader::s_fixture = nullptr;

using Strings = std::vector<std::string>;

// Copies the texts so that vectors compare by content; const char* elements would compare by
// address. Each pointer must be non-null, as a std::string is built from it.
Strings strings(const std::vector<const char*>& texts)
{
    return Strings(texts.begin(), texts.end());
}

} // namespace

TEST_F(Reader, UidsLeadToTheirObjectsOnly)
{
    EXPECT_STREQ("chipA", get_uid(base(), object("chipA")));
    EXPECT_EQ(kNone, find_string(base(), "absent"));
    EXPECT_NE(kNone, find_string(base(), ""));
    // Being a text of the file is not enough to be an object: Scaler is a property's value, the
    // empty text was found just above, and nowhere is only the target of references. They must
    // fail with the same message as absent, which is not in the file.
    for (const char* notAnObject : {"Scaler", "", "absent", "nowhere"})
        EXPECT_TRUE(fails([&] { object(notAnObject); }, "invalid object uid")) << notAnObject;
}

TEST_F(Reader, PropertiesByFullOrStrippedName)
{
    const Record chip = object("chipA");
    EXPECT_STREQ("halvex", get_property_value(base(), chip, "Vendor"));
    EXPECT_STREQ("halvex", get_property_value(base(), chip, "[readonly,caseinsensitive]Vendor"));
    EXPECT_EQ(nullptr, get_property_value(base(), chip, "Missing"));
    EXPECT_EQ(nullptr, get_property_value(base(), chip, "Timer"));  // in the file, not a name here
    EXPECT_TRUE(has_property(base(), chip, "Family"));
    // The caseinsensitive mark concerns a property's value. Names keep their case, so vendor does
    // not find Vendor.
    EXPECT_FALSE(has_property(base(), chip, "vendor"));

    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : get_property_pairs(base(), chip))
        pairs.emplace_back(name, value);
    // Names come back in full, with their bracketed prefix, and in the order of the XML. The
    // object text in kChipA has no Columns property; it is added on the way to the compiled file
    // and comes last.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ObjectType", "ElectronicComponent"}, {"Name", "Scaler"},
        {"[readonly,caseinsensitive]Vendor", "halvex"}, {"[caseinsensitive]Family", "Mixed"},
        {"Columns", "Name,ObjectType"}};
    EXPECT_EQ(expected, pairs);
}

TEST_F(Reader, Collections)
{
    const Record chip = object("chipA");
    EXPECT_EQ((Strings{"featDdc", "featCache", "featI2c"}),
              strings(get_collection_uids(base(), chip, "Features")));
    EXPECT_EQ((Strings{"featDdc", "featCache", "featI2c"}),
              m_db.uids(get_collection_objects(base(), find_collection(base(), chip, "Features"))));
    EXPECT_EQ((Strings{"Features", "Bad"}), strings(get_collection_names(base(), chip)));
    // Bad is listed like a sound collection, since asking for its presence does not resolve its
    // uids. Only reading its members fails, below.
    EXPECT_TRUE(has_collection(base(), chip, "Bad"));
    EXPECT_FALSE(has_collection(base(), chip, "Name"));
    EXPECT_FALSE(has_collection(base(), chip, "absent"));
    EXPECT_TRUE(fails([&] { get_collection_uids(base(), chip, "Bad"); }, "invalid object uid"));
    // Name is a text of the file but a property here, and absent is no text of the file at all.
    // Both ways to miss must end in the same message.
    for (const char* name : {"Name", "absent"}) {
        EXPECT_TRUE(fails([&] { find_collection(base(), chip, name); }, "not a collection name."));
        EXPECT_TRUE(fails([&] { get_collection_uids(base(), chip, name); }, "not a collection name."));
    }
    // An object without collections gives an empty list and does not throw.
    EXPECT_TRUE(get_collection_names(base(), object("busA")).empty());
}

TEST_F(Reader, References)
{
    const Record chip = object("chipA");
    // The reference must resolve to the same record as a direct look-up of its uid.
    EXPECT_EQ(object("busA"), get_referenced_object(base(), chip, "Bus"));
    EXPECT_TRUE(fails([&] { get_referenced_object(base(), chip, "Broken"); }, "invalid object uid"));
    for (const char* name : {"absent", "Name"})
        EXPECT_TRUE(fails([&] { get_referenced_object(base(), chip, name); },
                          "no reference with provided name."));
    // A reference counts as present even if its target does not exist, and the pairs below still
    // show its uid nowhere. Only following it throws.
    EXPECT_TRUE(has_reference(base(), chip, "Broken"));
    EXPECT_FALSE(has_reference(base(), chip, "Name"));
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, uid] : get_reference_pairs(base(), chip))
        pairs.emplace_back(name, uid);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Bus", "busA"}, {"Broken", "nowhere"}}),
              pairs);
}

TEST_F(Reader, IndexedSearches)
{
    EXPECT_EQ((Strings{"chipA", "chipB"}), found({{"ObjectType", "ElectronicComponent"}}));
    EXPECT_EQ((Strings{"chipB"}), found({{"ObjectType", "ElectronicComponent"}, {"Name", "Timer"}}));
    // The same two pairs as before in the other order: the indexed pair need not come first in the
    // filter.
    EXPECT_EQ((Strings{"chipB"}), found({{"Name", "Timer"}, {"ObjectType", "ElectronicComponent"}}));
    EXPECT_EQ((Strings{"connA"}), found({{"ObjectType", "Connector"}}));
    // All pairs of a filter must hold for one object. No object has two different ObjectTypes, so
    // nothing is found.
    EXPECT_EQ(Strings{}, found({{"ObjectType", "ElectronicComponent"}, {"ObjectType", "Connector"}}));
    // A pair too long for the index table's keys is checked on the objects.
    EXPECT_EQ(Strings{}, found({{"ObjectType", "ElectronicComponent"}, {"Name", std::string(80, 'x')}}));
    EXPECT_EQ(Strings{}, found({{std::string(70, 'n'), "Timer"}}));
    // The second search takes the cached set.
    EXPECT_EQ((Strings{"chipA", "chipB"}), found({{"ObjectType", "ElectronicComponent"}}));
    // Every object of the set scores by the pairs it was checked on.
    const ResolvedFilter none;
    // With no pairs to check, an object scores as a full match, although a search with an empty
    // filter finds nothing.
    EXPECT_EQ(1.0, match_score(base(), object("chipA"), none));
}

TEST_F(Reader, SearchesWithoutAnIndexedPairSeeEveryGroup)
{
    // The registers of the two chips sit in the groups ChipA and ChipB.
    EXPECT_EQ((Strings{"regA1", "regB1", "regB2"}), found({{"ObjectType", "Register"}}));
    EXPECT_EQ((Strings{"regA1", "regB1"}), found({{"Name", "CTRL"}, {"ObjectType", "Register"}}));
    // A pair given twice narrows nothing and must not list an object twice.
    EXPECT_EQ((Strings{"regA1", "regB1"}), found({{"Name", "CTRL"}, {"Name", "CTRL"}}));
    // DA and DB are the names passed to database() for the two files; the object texts above do
    // not declare them.
    EXPECT_EQ((Strings{"DA", "DB"}), found({{"ObjectType", "DatabaseInfo"}}));
    EXPECT_EQ(Strings{}, found({}));
    EXPECT_EQ(Strings{}, found({{"Name", "absent"}}));
    EXPECT_EQ(Strings{}, found({{"absent", "CTRL"}}));
    EXPECT_EQ(Strings{}, found({{"Name", "ctrl"}}));  // ordinary properties match case
}

TEST_F(Reader, CaseInsensitivePropertiesMatchInAnyCase)
{
    const std::pair<std::string, std::string> component = {"ObjectType", "ElectronicComponent"};
    // Stored all lower case; the filter's text is nowhere in the file.
    EXPECT_EQ((Strings{"chipA"}), found({component, {"Vendor", "HALVEX"}}));
    // Stored with an upper-case letter; its lower-case form is nowhere in the file either.
    EXPECT_EQ((Strings{"chipA"}), found({component, {"Family", "mixed"}}));
    EXPECT_EQ((Strings{"chipA"}), found({{"Family", "MIXED"}}));
    // The filter may also give the property's full name, with its prefix.
    EXPECT_EQ((Strings{"chipA"}), found({{"[caseinsensitive]Family", "Mixed"}}));
    // Ignoring case does not loosen the comparison otherwise: the whole value must match, not just
    // its beginning.
    EXPECT_EQ(Strings{}, found({component, {"Family", "mixe"}}));
    EXPECT_EQ(Strings{}, found({component, {"Name", "SCALER"}}));
}

// An indexed set is searched through its records by the value of the first unindexed pair: the
// answers must be those of checking every record of the set.
TEST(ReaderSearch, IndexedSetsByValueAnswerAsCheckingEveryRecord)
{
    // Each object covers one way the search by value could go wrong. c2 has two properties that
    // are both Name once the prefix is stripped, and the prefixed one comes first, so c2 answers
    // to Same and not to Other. c3 has an empty Name and the only case-insensitive Alias. c4 has
    // no Alias. r has the Name Same but no ObjectType, so it must not appear in any answer.
    const CompiledFixture fixture({database("DV", R"(
        <object uid="c1"><property name="ObjectType">ElectronicComponent</property>
          <property name="Name">Same</property><property name="Alias">one</property>
          <property name="Kind">a</property></object>
        <object uid="c2"><property name="ObjectType">ElectronicComponent</property>
          <property name="[readonly]Name">Same</property><property name="Alias">two</property>
          <property name="Kind">b</property><property name="Name">Other</property></object>
        <object uid="c3"><property name="ObjectType">ElectronicComponent</property>
          <property name="[caseinsensitive]Alias">Three</property><property name="Name"/></object>
        <object uid="c4"><property name="ObjectType">ElectronicComponent</property>
          <property name="Name">Same</property><property name="Kind">a</property></object>
        <object uid="r"><property name="Name">Same</property></object>)")});
    const MappedDatabase db(fixture.output());
    const std::pair<std::string, std::string> component = {"ObjectType", "ElectronicComponent"};
    using Strings = std::vector<std::string>;
    // Expected uids are listed in the order of the objects in the text above, whichever pair comes
    // first in the filter.
    const struct {
        TextFilter filter;
        Strings uids;
    } cases[] = {
        {{component, {"Name", "Same"}}, {"c1", "c2", "c4"}},
        {{{"Name", "Same"}, component}, {"c1", "c2", "c4"}},
        {{component, {"[readonly]Name", "Same"}}, {"c2"}},
        {{component, {"Name", "Other"}}, {}},  // only the first property of a name counts
        {{component, {"Name", "Same"}, {"Kind", "a"}}, {"c1", "c4"}},
        {{component, {"Kind", "a"}, {"Name", "Same"}}, {"c1", "c4"}},
        {{component, {"Name", "same"}}, {}},
        {{component, {"Name", "absent"}}, {}},
        {{component, {"Name", ""}}, {"c3"}},
        // A case-insensitive property of that name among the set's records: every record checked.
        {{component, {"Alias", "THREE"}}, {"c3"}},
        {{component, {"Alias", "two"}}, {"c2"}},
        {{component, {"Alias", "TWO"}}, {}},
    };
    for (int round = 0; round < 2; ++round) {  // building the tables, then from the cache
        for (const auto& c : cases)
            EXPECT_EQ(c.uids, db.uids(find_objects(db.base(), c.filter)))
                << c.filter.back().first << " = " << c.filter.back().second;
    }
}

TEST_F(Reader, GroupObjectsAreThoseWhoseUidsTheGroupHolds)
{
    // The word at offset 32 is itself an offset, and the word it leads to is the number of groups,
    // which bounds the index passed to get_group_objects.
    const uint32_t groups = word_at(base(), word_at(base(), 32));
    Strings chipB;
    // The group is found by one of its members, so the test does not depend on where the group
    // stands in the table. If no group held chipB, the list would stay empty and the comparison
    // below would fail.
    for (uint32_t g = 0; g < groups; ++g) {
        const Strings uids = m_db.uids(get_group_objects(base(), g));
        if (std::find(uids.begin(), uids.end(), "chipB") != uids.end())
            chipB = uids;
    }
    EXPECT_EQ((Strings{"chipB", "regB1", "regB2"}), chipB);
}

TEST_F(Reader, ConnectorFeatures)
{
    const Record chip = object("chipA");
    const auto features = [&](const char* connector) {
        return m_db.uids(get_connector_features(base(), chip, "Features", connector));
    };
    // featCache names no PhysicalConnector and has the FeatureType RegisterCache. It is returned
    // for every connector asked for here, even for one that no feature names.
    EXPECT_EQ((Strings{"featDdc", "featCache"}), features("DDC"));
    EXPECT_EQ((Strings{"featCache", "featI2c"}), features("I2C"));  // a case-insensitive connector
    EXPECT_EQ((Strings{"featCache"}), features("absent"));
    // featDdc's connector is an ordinary property, so ddc does not match DDC, while I2C matched
    // the stored i2c above because that one is marked caseinsensitive.
    EXPECT_EQ((Strings{"featCache"}), features("ddc"));
    EXPECT_TRUE(fails([&] { get_connector_features(base(), chip, "Nope", "DDC"); },
                      "not a collection name."));
    EXPECT_TRUE(fails([&] { get_connector_features(base(), chip, "Bad", "DDC"); },
                      "invalid object uid"));
}

TEST_F(Reader, ConcurrentSearchesAgree)
{
    // The filters take different paths: one without an indexed pair, one with an indexed pair and
    // a second to check, and one with an indexed pair alone.
    const TextFilter filters[] = {{{"ObjectType", "Register"}},
                                  {{"ObjectType", "ElectronicComponent"}, {"Name", "Timer"}},
                                  {{"ObjectType", "Connector"}}};
    // The expected records come from this thread alone, before others run.
    std::vector<std::vector<Record>> expected;
    for (const TextFilter& filter : filters)
        expected.push_back(find_objects(base(), filter));
    // Those searches have filled the caches. Releasing them makes the threads start without cached
    // sets, so that building them is exercised concurrently too, not just reading them.
    release_caches(base());

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Neighbouring threads start on different filters and each thread cycles through
                // all three: thread 4 at i = 2 takes 6 % 3 = 0, the Register search, while thread
                // 5 at the same step takes filter 1.
                const size_t f = static_cast<size_t>(t + i) % std::size(filters);
                if (find_objects(base(), filters[f]) != expected[f])
                    ++mismatches;
            }
        });
    // The threads use the filters, the expected records and the counter of this function by
    // reference, so they must end before it returns and before the count is read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}

// Every text of a file is found at its record, as the search of the groups in table order finds
// it, and texts that differ from one by a byte are not found: by that search while the text
// table does not pay off, and through the table once it does.
TEST(ReaderTexts, EveryTextIsFoundAtItsRecord)
{
    cmn::testing::TempFolder folder;
    // The numbers in the generated uids start at 0, so 120 and 3 make c1.r119.f2 the last of its
    // kind for chip 1.
    const DatabaseShape shape{3, 120, 3};
    std::vector<std::string> files;
    for (int chip = 0; chip < shape.chips; ++chip) {
        files.push_back(folder.file("chip" + std::to_string(chip) + ".xml"));
        writeGeneratedChip(files.back(), chip, shape);
    }
    files.push_back(folder.file("other.xml"));
    writeFile(files.back(), kChipA);
    xml_to_vod(files, folder.file("databases.vod"));
    const MappedDatabase db(folder.file("databases.vod"));
    const uint8_t* base = db.base();

    size_t searches = 0;
    // Counts the look-ups, so the test knows on which side of kSearchesBeforeTexts it stands.
    // Every search of this mapping has to go through here, or the count would be too low.
    const auto find = [&](const std::string& text) {
        ++searches;
        return find_string(base, text.c_str());
    };
    // Walks the file's own tables instead of a list of expected texts. The group table is a count
    // followed by offsets of lists, and each list is a count followed by offsets of texts: the
    // list of group 2 is named by the word at groupTable + 4 + 4 * 2, which is groupTable + 12.
    const auto findEveryText = [&] {
        const uint32_t groupTable = word_at(base, header::kGroupTableOffset);
        size_t checked = 0;
        for (uint32_t g = 0; g < word_at(base, groupTable); ++g) {
            const uint32_t list = word_at(base, groupTable + 4 + 4 * g);
            for (uint32_t i = 0; i < word_at(base, list); ++i) {
                const uint32_t reference = word_at(base, list + 4 + 4 * i);
                const std::string text = text_at(base, reference);
                // For the empty text only the content at the place found is compared, not its
                // offset.
                if (text.empty()) {
                    EXPECT_STREQ("", text_at(base, find("")));
                    continue;
                }
                // The offset must match, not just the text, so a text listed in several groups
                // must have the same offset in each. A failed ASSERT_EQ leaves only this lambda,
                // not the test, and it compiles here because the lambda returns nothing.
                ASSERT_EQ(reference, find(text)) << text;
                EXPECT_EQ(kNone, find(text + "x")) << text;
                EXPECT_EQ(kNone, find("\x01" + text)) << text;
                ++checked;
            }
        }
        // Keeps the walk from passing on a nearly empty file. Each text counted here costs three
        // searches, so one pass takes at least 2001 * 3 + 6 = 6009 of them, counting the six
        // below.
        EXPECT_GT(checked, 2000u);
        // Near misses: the beginnings of longer texts, and chipa, which differs from chipA only in
        // case.
        for (const char* absent : {"c1.r", "c1.r119.f", "Chip", "chipa", "x"})
            EXPECT_EQ(kNone, find(absent)) << absent;
        EXPECT_NE(kNone, find("c1.r119.f2"));
    };
    findEveryText();
    // The first pass must stay below the threshold as a whole, or part of it would already be
    // answered through the text table. A larger shape or more look-ups per text can break this.
    ASSERT_LT(searches, ReaderCache::kSearchesBeforeTexts);  // all by the groups
    // Uses up the remaining searches with any text, so the whole second pass runs with the
    // threshold reached.
    while (searches < ReaderCache::kSearchesBeforeTexts)
        find("c0.r0");
    findEveryText();
}

// A thread that goes from one mapping to another, and back after a release, reads each one's texts.
TEST(ReaderTexts, EachMappingAnswersFromItsOwnTexts)
{
    const CompiledFixture first({kChipA});
    const CompiledFixture second({kChipB});
    // Held by pointer so that this mapping can be dropped in the middle of the test while the
    // other stays open.
    auto one = std::make_unique<MappedDatabase>(first.output());
    const MappedDatabase two(second.output());
    // The look-ups alternate between the mappings on one thread, and each uid exists in only one
    // of the files. Anything remembered from the previous mapping would give a wrong answer in
    // either direction.
    for (int round = 0; round < 3; ++round) {
        EXPECT_NE(kNone, find_string(one->base(), "chipA"));
        EXPECT_EQ(kNone, find_string(one->base(), "chipB"));
        EXPECT_NE(kNone, find_string(two.base(), "chipB"));
        EXPECT_EQ(kNone, find_string(two.base(), "chipA"));
    }
    // Mapped again (perhaps at the same address) after its caches were released.
    one.reset();
    // The old mapping is dropped first, so its address is free for the new one. The new one maps
    // the other file, so texts kept from before would show: chipA, found through this pointer
    // until now, must be gone.
    one = std::make_unique<MappedDatabase>(second.output());
    EXPECT_EQ(kNone, find_string(one->base(), "chipA"));
    EXPECT_STREQ("chipB", get_uid(one->base(), one->object("chipB")));
}
