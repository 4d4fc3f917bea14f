// The support library: strict conversions, value names, time, and the registry store.
#include "ncl/Conversions.h"
#include "ncl/Exceptions.h"
#include "ncl/Time.h"
#include "ncl/WindowsRegistrySettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Pins down which texts the conversion helpers accept and which exception and message the others
// give, then the sleep limits, then the registry store against real keys. The registry tests share
// a fixture that deletes its key before and after each test, so none sees values of another. They
// check failures by message through messageOf, and look past the store with valueExists when the
// question is what really reached the registry.
TEST(NclConversions, ToIntegerAcceptsOneNumberWithBlanksOnly)
{
    EXPECT_EQ(ncl::toInteger(" 42 "), 42);
    EXPECT_EQ(ncl::toInteger("-7"), -7);
    EXPECT_EQ(ncl::toInteger("+5"), 5);
    EXPECT_EQ(ncl::toInteger("2147483647"), 2147483647);
    // Covers trailing letters, a hex prefix, empty and blank texts, two numbers in one text, and
    // 2147483648, one more than the largest 32-bit signed value.
    for (const char* text : {"42x", "0x10", "12ms", "", "   ", "2147483648", "4 2", "x"}) {
        try {
            ncl::toInteger(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ncl::ECast& failure) {
            EXPECT_STREQ(failure.name(), "ECast");
            // SupportTest.cpp expects the same text as an error description, so a change to the
            // message affects both tests.
            EXPECT_STREQ(failure.what(), "Source could not be inetrpreted as target.");
        }
    }
}

TEST(NclConversions, BooleansAreExactWords)
{
    for (const char* text : {"yes", "1", "true", "on"})
        EXPECT_TRUE(ncl::parseBoolean(text)) << text;
    for (const char* text : {"no", "0", "false", "off"})
        EXPECT_FALSE(ncl::parseBoolean(text)) << text;
    // Case counts, and blanks are not trimmed, unlike in toInteger, which takes " 42 ".
    for (const char* text : {"On", "TRUE", "", " yes"})
        EXPECT_THROW(ncl::parseBoolean(text), ncl::ESettings) << text;
}

TEST(NclConversions, ValueNames)
{
    EXPECT_NO_THROW(ncl::validateValueName("ser_Port 2"));
    EXPECT_NO_THROW(ncl::validateValueName(std::string(128, 'a')));
    // 128 characters is the longest accepted name, so 129 is the first length refused. The others
    // are empty or hold a dot, backslash or hyphen.
    for (const std::string& name : {std::string(129, 'a'), std::string(), std::string("a.b"), std::string("a\\b"),
                                    std::string("a-b")}) {
        try {
            ncl::validateValueName(name);
            ADD_FAILURE() << "accepted '" << name << "'";
        } catch (const ncl::ESettings& failure) {
            EXPECT_STREQ(failure.what(), "Invalid parameter.");
        }
    }
}

TEST(NclTime, SleepAndCounter)
{
    EXPECT_THROW(ncl::sleepSeconds(0), ncl::EThread);
    EXPECT_THROW(ncl::sleepSeconds(-1), ncl::EThread);
    const double before = ncl::secondsNow();
    // Half a millisecond is positive and must therefore be accepted, not rounded down to a refused
    // zero.
    ncl::sleepSeconds(0.0005);
    ncl::sleepSeconds(0.01);
    // The bound is half of the 10 ms sleep, which leaves room for timer granularity. There is no
    // upper bound, as a busy machine may sleep much longer.
    EXPECT_GE(ncl::secondsNow() - before, 0.005);
}

// A scratch key below HKEY_CURRENT_USER, removed before and after.
class RegistrySettings : public ::testing::Test {
protected:
    static constexpr char kRoot[] = "Software\\Orvane\\CKavrelTests\\ncl";
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kRoot); }

    // Reads the registry directly instead of through the settings class. A missing key and a
    // missing value both give false.
    static bool valueExists(const std::string& key, const char* name)
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
            return false;
        const bool found = RegQueryValueExA(handle, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(handle);
        return found;
    }

    // Takes a plain function pointer, so the lambdas passed in cannot capture and get the settings
    // as their argument. The fixed text returned when nothing is thrown matches no expected
    // message, so the comparison fails.
    static std::string messageOf(void (*action)(ncl::Settings&), ncl::Settings& settings)
    {
        try {
            action(settings);
        } catch (const ncl::ESettings& failure) {
            return failure.what();
        }
        return "no exception";
    }
};

TEST_F(RegistrySettings, ValuesTypesAndDefaults)
{
    ncl::WindowsRegistrySettings settings(true, kRoot);
    // The root is given without a closing backslash here and with one in the next test; keyPath
    // ends in exactly one either way.
    EXPECT_EQ(settings.keyPath(), std::string(kRoot) + "\\");
    EXPECT_EQ(ncl::getStringOr(settings, "missing", "fallback"), "fallback");
    // Falling back to the default must not store it.
    EXPECT_FALSE(valueExists(kRoot, "missing"));

    settings.setString("text", "hello");
    EXPECT_EQ(settings.getString("text"), "hello");
    settings.setInteger("number", -5);
    EXPECT_EQ(settings.getInteger("number"), -5);
    // The default covers only a missing value; one stored with another type is an error, not a
    // reason to fall back.
    EXPECT_EQ(messageOf([](ncl::Settings& s) { ncl::getStringOr(s, "number", "x"); }, settings),
              "Requested setting and requested value are of incompatible types.");

    // Storing "On" as a string works; only reading it as a boolean fails, because the words are
    // matched exactly. setBoolean stores the text "true", so the same value reads back both as a
    // string and as a boolean.
    settings.setString("flag", "On");
    EXPECT_EQ(messageOf([](ncl::Settings& s) { s.getBoolean("flag"); }, settings), "Invalid parameter.");
    settings.setBoolean("flag", true);
    EXPECT_EQ(settings.getString("flag"), "true");
    EXPECT_TRUE(settings.getBoolean("flag"));

    settings.removeValue("text");
    EXPECT_EQ(messageOf([](ncl::Settings& s) { s.getString("text"); }, settings), "Requested setting was not found.");
    EXPECT_EQ(messageOf([](ncl::Settings& s) { s.getString("a.b"); }, settings), "Invalid parameter.");
}

TEST_F(RegistrySettings, ChildrenAreCachedAndAddressTheirKeys)
{
    ncl::WindowsRegistrySettings settings(true, std::string(kRoot) + "\\");
    ncl::Settings& child = settings.subSettings("Connection Dialog\\Buffers and Delays\\");
    // Comparing addresses shows that the same path gives the same child object and not an equal
    // copy.
    EXPECT_EQ(&child, &settings.subSettings("Connection Dialog\\Buffers and Delays\\"));
    EXPECT_EQ(static_cast<ncl::WindowsRegistrySettings&>(child).keyPath(),
              std::string(kRoot) + "\\Connection Dialog\\Buffers and Delays\\");
    child.setString("delay", "5");
    EXPECT_TRUE(valueExists(std::string(kRoot) + "\\Connection Dialog\\Buffers and Delays", "delay"));
}

TEST_F(RegistrySettings, OnWriteCreationLeavesMissingKeysAlone)
{
    const std::string root = std::string(kRoot) + "\\lazy";
    // With onWrite, constructing the object must leave the key absent, and a read then reports a
    // missing value. The first setString creates the key.
    ncl::WindowsRegistrySettings settings(true, root, ncl::WindowsRegistrySettings::Creation::onWrite);
    HKEY handle = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
    EXPECT_EQ(messageOf([](ncl::Settings& s) { s.getString("x"); }, settings), "Requested setting was not found.");
    settings.setString("x", "1");
    EXPECT_EQ(settings.getString("x"), "1");
}

} // namespace
