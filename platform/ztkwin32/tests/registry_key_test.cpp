/*
 * Exercises the registry key wrapper against the real registry, under a scratch key of the current
 * user that is named after the process. The round-trip test writes through one set of objects and
 * reads through another, while the failure tests compare the Win32 code that an exception carries.
 * The delete tests look at both sides: what has to go and what beside it has to stay.
 */
#include "ztk/win32/registry_key.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using ztk::win32::registry_key;

namespace {

// A scratch key under HKCU, removed with everything below it.
class RegistryKeyTest : public testing::Test {
protected:
    // Only the path is built here; each test creates the key itself by passing true to the
    // constructor.
    RegistryKeyTest()
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Software\\KavrelTests\\ztkwin32-%lu", GetCurrentProcessId());
        m_path = name;
    }
    // Runs after the test body's own key objects are gone, and also after a failed assertion, so
    // no scratch values reach the next test. The result is not looked at.
    ~RegistryKeyTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str()); }

    const ztk::string& path() const { return m_path; }

    // Runs the call and gives the code of the registry_error it throws, or 0 when it throws
    // nothing. An error whose own code is 0 comes back as 0xFFFFFFFF, so it cannot pass for
    // success. Exceptions of another type go through to the test framework and fail the test.
    template <class F>
    static unsigned long errorOf(F call)
    {
        try {
            call();
        } catch (const registry_key::registry_error& e) {
            EXPECT_FALSE(e.get_message().empty());
            return e.get_type() ? e.get_type() : 0xFFFFFFFF;
        }
        return 0;
    }

private:
    ztk::string m_path;
};

TEST_F(RegistryKeyTest, ValuesRoundTripAndSubkeysOpenUnderAParent)
{
    {
        // With true, the missing components are created along the way: neither Round nor the
        // scratch key above it exists yet.
        registry_key key(HKEY_CURRENT_USER, path() + "\\Round\\Trip", true);
        key.setStringValue("", "the default");
        key.setStringValue("Text", "a text");
        // Above the largest signed 32-bit number, so a signed or narrowed conversion on the way
        // would show.
        key.setIntValue("Number", 0xFFFFFFFEul);
        // Zeros at both ends and a 0xFF inside show up code that treats the value as text or stops
        // at a NUL.
        const unsigned char bytes[] = {0, 1, 2, 0xFF, 0};
        key.setBinaryValue("Bytes", bytes, sizeof(bytes));
        // A null pointer is accepted when the size is 0; the value then exists with no bytes,
        // which differs from a missing value.
        key.setBinaryValue("Empty", nullptr, 0);
        registry_key child(key, "Child\\Grandchild", true);
        child.setStringValue("Deep", "below");
        EXPECT_EQ(child.get_path(), path() + "\\Round\\Trip\\Child\\Grandchild");
    }

    // The writing objects ended with the block, so these reads come from the registry and not from
    // anything an object kept. False means the key has to exist.
    const registry_key key(HKEY_CURRENT_USER, path() + "\\Round\\Trip", false);
    EXPECT_EQ(key.queryStringValue(""), "the default");
    EXPECT_EQ(key.queryStringValue("Text"), "a text");
    EXPECT_EQ(key.queryIntValue("Number"), 0xFFFFFFFEul);
    ASSERT_EQ(key.queryBinarySize("Bytes"), 5u);
    unsigned char read[8];
    // The 0xAA fill makes a write past the value's five bytes visible: read[5] must still hold it
    // afterwards.
    std::memset(read, 0xAA, sizeof(read));
    EXPECT_EQ(key.queryBinaryValue("Bytes", read, sizeof(read)), 5u);
    EXPECT_EQ(0, std::memcmp(read, "\0\1\2\xFF\0", 5));
    EXPECT_EQ(read[5], 0xAA);
    // A smaller buffer gets the first bytes only.
    std::memset(read, 0xAA, sizeof(read));
    // The result is the count copied, 2, and not the value's full size of 5; queryBinarySize is
    // the call that tells the full size.
    EXPECT_EQ(key.queryBinaryValue("Bytes", read, 2), 2u);
    EXPECT_EQ(read[1], 1);
    EXPECT_EQ(read[2], 0xAA);
    EXPECT_EQ(key.queryBinarySize("Empty"), 0u);
    // The string size counts the NUL the write stored.
    EXPECT_EQ(key.queryBinarySize("Text"), 7u);

    // The parent form takes a path of several components; an empty path is the parent itself.
    const registry_key deep(key, "Child\\Grandchild", false);
    EXPECT_EQ(deep.queryStringValue("Deep"), "below");
    const registry_key same(key, "", false);
    EXPECT_EQ(same.queryStringValue("Text"), "a text");
}

TEST_F(RegistryKeyTest, StringsWithoutTheirNulReadBackWhole)
{
    registry_key key(HKEY_CURRENT_USER, path(), true);
    // Written through the raw API because the size of 3 leaves out the NUL. The registry stores
    // string data as given, so a reader cannot count on a terminator being there.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.get_handle(), "Bare", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>("abc"), 3));
    EXPECT_EQ(key.queryStringValue("Bare"), "abc");
}

TEST_F(RegistryKeyTest, EveryFailureThrowsARegistryError)
{
    registry_key key(HKEY_CURRENT_USER, path(), true);
    key.setStringValue("Text", "a text");
    key.setIntValue("Number", 7);
    // The fill lets the check further down show that a failed query did not write to the caller's
    // buffer.
    unsigned char buffer[4] = {9, 9, 9, 9};

    // Each case names the call and the Win32 code its error carries.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { registry_key(HKEY_CURRENT_USER, path() + "\\Missing", false); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { registry_key(key, "Missing\\Deeper", false); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.queryStringValue("NoValue"); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.queryStringValue(""); })); // default never set
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.queryIntValue("NoValue"); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.queryBinarySize("NoValue"); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.queryBinaryValue("NoValue", buffer, 4); }));
    // A value of the wrong type is an error of its own: text is not converted to a number, nor a
    // number to text.
    EXPECT_EQ(ERROR_INVALID_DATATYPE, errorOf([&] { key.queryIntValue("Text"); }));
    EXPECT_EQ(ERROR_INVALID_DATATYPE, errorOf([&] { key.queryStringValue("Number"); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { key.deleteKeyRecursive("Missing"); }));
    // An empty name opens the parent itself in the constructor, but the delete refuses it, so the
    // call cannot remove the key it is made on.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, errorOf([&] { key.deleteKeyRecursive(""); }));
    EXPECT_EQ(buffer[0], 9);

    // The error is a toolkit exception carrying the key in its text.
    try {
        registry_key(HKEY_CURRENT_USER, path() + "\\Missing", false);
        FAIL();
    } catch (const ztk::exception& e) {
        EXPECT_NE(e.get_message().find("Missing"), std::string::npos) << e.get_message();
    }
    // The failed deletes left the key and its values alone.
    EXPECT_EQ(key.queryStringValue("Text"), "a text");
}

TEST_F(RegistryKeyTest, DeleteKeyRecursiveRemovesThreeLevelsAndNothingBeside)
{
    registry_key root(HKEY_CURRENT_USER, path(), true);
    {
        // Windows keeps a deleted key until its last handle closes, so the objects for the tree
        // end with this block, before the delete.
        registry_key level1(root, "Tree", true);
        level1.setStringValue("One", "1");
        registry_key level2(level1, "Two", true);
        level2.setIntValue("Two", 2);
        registry_key level3(level2, "Three", true);
        level3.setStringValue("", "3");
        // The sibling gives Tree a second branch, so the delete has to cover more than a single
        // chain of keys. Kept lies outside Tree and must survive.
        registry_key sibling(level1, "Sibling", true);
        registry_key keep(root, "Kept", true);
        keep.setStringValue("Still", "here");
    }
    root.deleteKeyRecursive("Tree");
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { registry_key(root, "Tree", false); }));
    EXPECT_EQ(registry_key(root, "Kept", false).queryStringValue("Still"), "here");
    // A second delete finds nothing.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { root.deleteKeyRecursive("Tree"); }));
}

TEST_F(RegistryKeyTest, DeleteValueAndDeleteKeyIfEmptyTouchOnlyWhatTheyName)
{
    registry_key root(HKEY_CURRENT_USER, path(), true);
    {
        registry_key full(root, "Full", true);
        full.setStringValue("", "default");
        full.setStringValue("Mine", "1");
        full.setStringValue("Theirs", "2");
        registry_key withChild(root, "WithChild", true);
        registry_key child(withChild, "Child", true);
        registry_key empty(root, "Empty", true);
    }
    // The block above only builds the keys; Full is opened again here as an existing key, and this
    // object stays alive until the end of the test.
    registry_key full(root, "Full", false);
    full.deleteValue("Mine");
    // The empty name stands for the key's default value, which is deleted like a named one.
    full.deleteValue("");
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { full.queryStringValue("Mine"); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { full.queryStringValue(""); }));
    EXPECT_EQ(full.queryStringValue("Theirs"), "2");
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { full.deleteValue("Mine"); }));

    // A key with a value or a subkey stays; an empty one goes.
    EXPECT_FALSE(root.deleteKeyIfEmpty("Full"));
    // WithChild holds no values, so the subkey alone has to keep it in place.
    EXPECT_FALSE(root.deleteKeyIfEmpty("WithChild"));
    EXPECT_EQ(registry_key(root, "WithChild\\Child", false).get_path(), path() + "\\WithChild\\Child");
    // The outcomes are kept apart: true when the key was removed, false when it has content, and
    // an exception when it is missing or the name is empty.
    EXPECT_TRUE(root.deleteKeyIfEmpty("Empty"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { registry_key(root, "Empty", false); }));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, errorOf([&] { root.deleteKeyIfEmpty("Empty"); }));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, errorOf([&] { root.deleteKeyIfEmpty(""); }));
    // Theirs was the last value left in Full, so the same call that returned false above now
    // removes the key.
    full.deleteValue("Theirs");
    EXPECT_TRUE(root.deleteKeyIfEmpty("Full"));
}

} // namespace
