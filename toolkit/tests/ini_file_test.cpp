/*
 * Checks that ini_file stores and reads strings, numbers, booleans, indexed lists and binary
 * blocks in a Windows ini file. Values normally go in through the class's own writers; texts that
 * those would not produce are placed in the file directly. Many cases separate a missing key,
 * which yields the caller's default, from a present but unusable value, which does not.
 */
#include "ztk/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"
#include "ztk/auto_ptr.h"

using ztk::ini_file;
using ztk_test::temp_folder;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // The initialisers depend on declaration order: the folder must exist before the path is
    // formed, and the path before the profile is created.
    IniFileTest() : m_ini(m_folder / "settings.ini"), profile(new ini_file(m_ini)) {}

    // Bypasses the class under test, so malformed values can be placed under section \"S\".
    void write_raw(const char* key, const char* text)
    {
        WritePrivateProfileStringA("S", key, text, m_ini.c_str());
    }

    temp_folder m_folder;
    std::string m_ini;
    ztk::auto_ptr<ini_file> profile;
};

} // namespace

TEST_F(IniFileTest, PathIsNormalised)
{
    ini_file forward("/dir/a.ini");
    // A path starting with a slash is made relative to the current directory and its slashes
    // become backslashes.
    EXPECT_STREQ(forward.get_path().c_str(), ".\\dir\\a.ini");
}

TEST_F(IniFileTest, StringsAndIntegers)
{
    EXPECT_EQ(profile->read_string("S", "missing", "dflt"), "dflt");
    profile->write_string("S", "name", "value");
    EXPECT_EQ(profile->read_string("S", "name", "dflt"), "value");

    profile->write_int("S", "n", -42);
    EXPECT_EQ(temp_folder::read_file(m_ini).find("n=-42") != std::string::npos, true);
    EXPECT_EQ(profile->read_int("S", "n", 0), -42);
    write_raw("mixed", "12abc");
    write_raw("letters", "abc");
    // Leading digits count and the rest is dropped, so \"12abc\" is 12. A text without digits is
    // 0, not the default 5, which applies to a missing key.
    EXPECT_EQ(profile->read_int("S", "mixed", 5), 12);
    EXPECT_EQ(profile->read_int("S", "letters", 5), 0);
    EXPECT_EQ(profile->read_int("S", "missing", 5), 5);

    // Values longer than the read buffer are cut at 1023 characters.
    profile->write_string("S", "long", std::string(2000, 'v'));
    EXPECT_EQ(profile->read_string("S", "long", "").size(), 1023u);
}

TEST_F(IniFileTest, BooleansAreTheTextTrue)
{
    profile->write_bool("S", "on", true);
    profile->write_bool("S", "off", false);
    EXPECT_EQ(profile->read_string("S", "on", ""), "true");
    EXPECT_EQ(profile->read_string("S", "off", ""), "false");
    struct {
        const char* text;
        bool expected;
    } const cases[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}, {"on", false}};
    for (const auto& c : cases) {
        write_raw("b", c.text);
        // The default is the opposite of the expected answer, so the result can only come from the
        // stored text.
        EXPECT_EQ(profile->read_bool("S", "b", !c.expected), c.expected) << c.text;
    }
    EXPECT_TRUE(profile->read_bool("S", "missing", true));
    EXPECT_FALSE(profile->read_bool("S", "missing", false));
}

TEST_F(IniFileTest, IndexedKeysAndLists)
{
    // The index is appended to the key name, so \"Recent\" and 0 address the key \"Recent0\".
    profile->write_by_index_string("S", "Recent", 0, "zero");
    EXPECT_EQ(profile->read_string("S", "Recent0", ""), "zero");
    EXPECT_EQ(profile->read_by_index_string("S", "Recent", 0), "zero");
    write_raw("Count3", "17");
    EXPECT_EQ(profile->read_by_index_int("S", "Count", 3), 17);
    EXPECT_EQ(profile->read_by_index_int("S", "Count", 4), 0);

    write_raw("List", "3,1,,7");
    write_raw("Item3", "three");
    write_raw("Item1", "one");
    write_raw("Item7", "seven");
    ini_file::index_list values;
    // An old entry shows that read_multiple empties the list before filling it.
    values.emplace_back(99, "stale");
    profile->read_multiple("S", "List", ',', "Item", values);
    // Reading stops at the empty element between the two commas, so item 7 is not returned
    // although its key exists. The order is that of the list, not sorted.
    const ini_file::index_list expected = {{3, "three"}, {1, "one"}};
    EXPECT_EQ(values, expected);

    write_raw("Dups", "2;x;2");
    write_raw("I2", "two");
    profile->read_multiple("S", "Dups", ';', "I", values);
    // The \"x\" is read as index 0, and as there is no key I0 its text is empty. Repeated indexes
    // are kept.
    const ini_file::index_list with_duplicates = {{2, "two"}, {0, ""}, {2, "two"}};
    EXPECT_EQ(values, with_duplicates);

    profile->read_multiple("S", "missing", ',', "Item", values);
    EXPECT_TRUE(values.empty());
}

TEST_F(IniFileTest, BinaryBlocks)
{
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    profile->write_binary("S", "block", five, sizeof(five));
    EXPECT_EQ(profile->get_binary_size("S", "block"), 5u);
    EXPECT_EQ(profile->get_binary_size("S", "missing"), 0u);

    unsigned char read[5] = {};
    profile->read_binary("S", "block", read, sizeof(read));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), 5), std::string(reinterpret_cast<const char*>(five), 5));

    // A wrong size reads nothing, even where only a prefix of the block is compared.
    unsigned char two[2] = {9, 9};
    profile->read_binary("S", "block", two, sizeof(two));
    // The stored block has 5 bytes and 2 were asked for, so the output keeps its old content.
    EXPECT_EQ(two[0], 9);

    write_raw("corrupt", "0102030405FF"); // checksum does not match
    // Three hex digits do not form whole bytes. Like the bad checksum and the missing file below,
    // this gives size 0 instead of an exception.
    write_raw("odd", "ABC");
    EXPECT_EQ(profile->get_binary_size("S", "corrupt"), 0u);
    EXPECT_EQ(profile->get_binary_size("S", "odd"), 0u);

    ini_file missing_file(m_folder / "none.ini");
    EXPECT_EQ(missing_file.get_binary_size("S", "block"), 0u);
}
