/*
 * Writes values through a registry-backed profile and reads them back, partly through the same
 * profile and partly straight from the registry key, which pins down the stored format as well as
 * the results. The fixture gives each test its own profile object and deletes its keys before the
 * next test starts. The key name carries the process id, so two runs at the same time do not meet.
 * The tests cover the round trip, the fallbacks for missing values, the spelling of booleans, and
 * indexed keys and lists.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "Zfw/Mfc/App/RegistryProfile.h"
#include "ztk/win32/registry_key.h"

using Zfw::Mfc::App::RegistryProfile;
using ztk::win32::registry_key;

namespace {

// A profile on a scratch key below HKCU\Software\KavrelTests, removed afterwards.
class RegistryProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backslash makes this two key levels, for example "RegistryProfile1234" with "Kavrel
        // 7.1" below it. TearDown deletes the upper one and so takes both.
        name = ztk::string().format("RegistryProfile%lu\\Kavrel 7.1", GetCurrentProcessId());
        profile = new RegistryProfile(name, "Software\\KavrelTests", HKEY_CURRENT_USER);
        // The fixture holds a reference of its own, which TearDown gives back.
        profile->inc_ref();
    }

    void TearDown() override
    {
        profile->dec_ref();
        // A ztk exception during the clean-up is swallowed, so it does not turn a passed test into
        // a failed one.
        try {
            registry_key(HKEY_CURRENT_USER, "Software\\KavrelTests", false)
                .deleteKeyRecursive(ztk::string().format("RegistryProfile%lu", GetCurrentProcessId()));
        } catch (const ztk::exception&) {
        }
    }

    // Goes past the profile to the key itself, so a test can see what was really stored.
    registry_key sectionKey(const char* section, bool create)
    {
        return registry_key(HKEY_CURRENT_USER, profile->getBasePath() + "\\" + section, create);
    }

    ztk::string name;
    RegistryProfile* profile = nullptr;
};

} // namespace

TEST_F(RegistryProfileTest, WritesCreateTheWholePathAndReadBack)
{
    EXPECT_EQ(profile->getBasePath(), "Software\\KavrelTests\\" + name);
    profile->write_string("Layout\\Bars", "Name", "left");
    profile->write_int("Layout\\Bars", "Count", -5);
    profile->write_bool("Layout\\Bars", "Visible", true);
    const unsigned char data[] = {1, 2, 3, 4, 5};
    profile->write_binary("Layout\\Bars", "Blob", data, sizeof data);

    // A boolean is stored as a word, not as a number.
    EXPECT_EQ(sectionKey("Layout\\Bars", false).queryStringValue("Visible"), "true");
    EXPECT_EQ(profile->read_string("Layout\\Bars", "Name", "x"), "left");
    EXPECT_EQ(profile->read_int("Layout\\Bars", "Count", 0), -5);
    EXPECT_TRUE(profile->read_bool("Layout\\Bars", "Visible", false));
    EXPECT_EQ(profile->get_binary_size("Layout\\Bars", "Blob"), sizeof data);
    // The buffer is larger than the value: five bytes are filled, and the zero at index 5 shows
    // that the byte after them was left alone.
    unsigned char back[8] = {};
    profile->read_binary("Layout\\Bars", "Blob", back, sizeof back);
    EXPECT_EQ(memcmp(back, data, sizeof data), 0);
    EXPECT_EQ(back[5], 0);

    profile->write_bool("Layout\\Bars", "Visible", false);
    EXPECT_EQ(sectionKey("Layout\\Bars", false).queryStringValue("Visible"), "false");
}

TEST_F(RegistryProfileTest, MissingSectionsAndValuesGiveTheDefaults)
{
    EXPECT_EQ(profile->read_string("Nowhere", "Key", "fallback"), "fallback");
    EXPECT_EQ(profile->read_int("Nowhere", "Key", 42), 42);
    EXPECT_TRUE(profile->read_bool("Nowhere", "Key", true));
    EXPECT_FALSE(profile->read_bool("Nowhere", "Key", false));
    EXPECT_EQ(profile->get_binary_size("Nowhere", "Key"), 0u);
    // The indexed reads take no default, so a missing value gives an empty string or 0.
    EXPECT_EQ(profile->read_by_index_string("Nowhere", "Key", 1), "");
    EXPECT_EQ(profile->read_by_index_int("Nowhere", "Key", 1), 0);
    // With no value to read, the caller's buffer keeps its contents.
    unsigned char buffer[3] = {7, 7, 7};
    profile->read_binary("Nowhere", "Key", buffer, sizeof buffer);
    EXPECT_EQ(buffer[0], 7);

    // A value of another type than asked for counts as missing.
    profile->write_string("S", "Text", "12");
    // The text "12" is not converted, although read_by_index_int does read a number from text.
    EXPECT_EQ(profile->read_int("S", "Text", 3), 3);
    EXPECT_EQ(profile->get_binary_size("S", "Missing"), 0u);
}

TEST_F(RegistryProfileTest, BooleansAreTheWordTrueInAnyCase)
{
    struct Case {
        const char* stored;
        bool expected;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"false", false}, {"yes", false},
                 {"1", false},   {"", false},    {" true", false}};
    for (const Case& c : cases) {
        profile->write_string("Flags", "Value", c.stored);
        // The default passed in is the opposite of the expected result, so a read that merely fell
        // back on it would fail. For "yes" the default is true and the answer must still be false.
        EXPECT_EQ(profile->read_bool("Flags", "Value", !c.expected), c.expected) << '"' << c.stored << '"';
    }
}

TEST_F(RegistryProfileTest, IndexedKeysAndLists)
{
    // The index is appended to the key: "Count" and 2 give the value name "Count2".
    profile->write_by_index_string("Recent", "Count", 2, "17");
    EXPECT_EQ(sectionKey("Recent", false).queryStringValue("Count2"), "17");
    EXPECT_EQ(profile->read_by_index_int("Recent", "Count", 2), 17);
    EXPECT_EQ(profile->read_by_index_string("Recent", "Count", 2), "17");
    profile->write_by_index_string("Recent", "Count", 3, "abc");
    // Text that is not a number reads as 0.
    EXPECT_EQ(profile->read_by_index_int("Recent", "Count", 3), 0);

    profile->write_string("List", "Item1", "one");
    profile->write_string("List", "Item3", "three");
    struct Case {
        const char* list;
        std::vector<std::pair<long, std::string>> expected;
    } cases[] = {
        {"3,1", {{3, "three"}, {1, "one"}}},
        {"3,1,", {{3, "three"}, {1, "one"}}},        // a trailing separator ends the list
        {"1,,3", {{1, "one"}}},                        // an empty piece drops the rest
        {"1,1,7", {{1, "one"}, {1, "one"}, {7, ""}}}, // repeats kept, missing items empty
        {"", {}},
    };
    for (const Case& c : cases) {
        profile->write_string("List", "Order", c.list);
        // The stale entry shows that the result is replaced, not added to.
        ztk::iprofile::index_list result{{99, "stale"}};
        profile->read_multiple("List", "Order", ',', "Item", result);
        std::vector<std::pair<long, std::string>> got(result.begin(), result.end());
        EXPECT_EQ(got, c.expected) << '"' << c.list << '"';
    }
    // The same holds when the section does not exist: the old entry has to go.
    ztk::iprofile::index_list missing{{99, "stale"}};
    profile->read_multiple("NoSection", "Order", ',', "Item", missing);
    EXPECT_TRUE(missing.empty());
}
