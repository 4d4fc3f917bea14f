/*
 * Checks the block layout, the hash, and when texts enter and leave the cache. The tests look at
 * the cache from outside through findCached and read reference counts from the blocks. As the
 * cache is shared by the whole process, most tests use texts of their own, so that counts are not
 * disturbed.
 */
#include "zptk/interned_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using ZPtk::BaseString;
using ZPtk::String;
using ZPtk::WeakRefStr;
using ZPtk::string_buf;

namespace {

// Takes no reference, so looking does not change the counts under test.
const string_buf* cached(const char* text)
{
    return BaseString::findCached(text, static_cast<unsigned int>(std::strlen(text)));
}

} // namespace

TEST(InternedStringTest, BlockLayout)
{
    // Length 0 gives 9 and 22 gives 31, both 31 with the low bits set; 23 gives 32 and so 63; 55
    // gives 64 and so 95.
    EXPECT_EQ(string_buf::allocationSize(0), 31u);
    EXPECT_EQ(string_buf::allocationSize(22), 31u);
    EXPECT_EQ(string_buf::allocationSize(23), 63u);
    EXPECT_EQ(string_buf::allocationSize(55), 95u);

    // Made outside the cache, so the test has to destroy it itself.
    string_buf* block = string_buf::create("abc", 3);
    EXPECT_EQ(string_buf::getRefCount(block), 0);
    EXPECT_EQ(string_buf::addRef(block), 1);
    EXPECT_EQ(string_buf::decRef(block), 0);
    EXPECT_EQ(string_buf::size(block), 3u);
    EXPECT_STREQ(string_buf::str(block), "abc");
    string_buf::destroy(block);
}

TEST(InternedStringTest, HashUsesWordsAndATwoByteTail)
{
    EXPECT_EQ(string_buf::hash("", 0), 0u);
    // The first character, 0x61, lands in the lowest byte.
    EXPECT_EQ(string_buf::hash("abcd", 4), 0x64636261u);
    // Two equal words cancel each other.
    EXPECT_EQ(string_buf::hash("abcdabcd", 8), 0u);
    EXPECT_EQ(string_buf::hash("\x80", 1), 0xFFFFFF80u); // sign-extended
    EXPECT_EQ(string_buf::hash("\x01\x80", 2), 0xFFFF8001u);
    EXPECT_NE(string_buf::hash("ab", 2), string_buf::hash("ba", 2));
    // Only the third tail byte differs, and it does not count.
    EXPECT_EQ(string_buf::hash("abc", 3), string_buf::hash("abd", 3));

    // Same hash, different bytes: two blocks in one bucket.
    const String abc("abc", 3);
    const String abd("abd", 3);
    EXPECT_FALSE(abc == abd);
    EXPECT_TRUE(abc == ztk::string("abc"));
    EXPECT_TRUE(abd == ztk::string("abd"));
}

TEST(InternedStringTest, StringsShareBlocksAndReleaseEagerly)
{
    {
        const String first("eager-text", 10);
        {
            const String second(ztk::string("eager-text"));
            EXPECT_TRUE(first == second);
            EXPECT_EQ(first.data(), second.data());
            EXPECT_EQ(string_buf::getRefCount(cached("eager-text")), 2);
        }
        EXPECT_EQ(string_buf::getRefCount(cached("eager-text")), 1);
    }
    // The last String is gone, so its text left the cache without a call to clearCache.
    EXPECT_EQ(cached("eager-text"), nullptr);
}

TEST(InternedStringTest, AssignmentMovesReferences)
{
    String a("assign-a", 8);
    String b("assign-b", 8);
    a = b;
    // The only holder of this text moved to the other block.
    EXPECT_EQ(cached("assign-a"), nullptr);
    EXPECT_EQ(string_buf::getRefCount(cached("assign-b")), 2);
    a = a;
    EXPECT_EQ(string_buf::getRefCount(cached("assign-b")), 2);
    // Assigning from its own text must not read a freed block.
    b.assign("other", 5);
    // Now a is the only holder of "assign-b" and the source lies inside that block; its first 6
    // characters are "assign".
    a.assign(a.data(), 6);
    EXPECT_TRUE(a == ztk::string("assign"));
    EXPECT_EQ(cached("assign-b"), nullptr);
}

TEST(InternedStringTest, WeakStringsWaitForClearCache)
{
    const string_buf* block;
    {
        const WeakRefStr weak("weak-text", 9);
        block = cached("weak-text");
        ASSERT_NE(block, nullptr);
    }
    // Compares addresses only: the block is still cached, with count 0.
    EXPECT_EQ(cached("weak-text"), block);
    EXPECT_EQ(string_buf::getRefCount(block), 0);
    {
        const WeakRefStr again("weak-text", 9);
        EXPECT_EQ(cached("weak-text"), block); // the block is reused
        EXPECT_EQ(string_buf::getRefCount(block), 1);
        // The count is 1 here, so clearing must pass this block over.
        BaseString::clearCache();
        EXPECT_EQ(cached("weak-text"), block); // still held
    }
    {
        // Its destructor at the end of this scope clears the cache.
        const BaseString::CacheCleaner cleaner;
    }
    EXPECT_EQ(cached("weak-text"), nullptr);
}

TEST(InternedStringTest, AppendAndDefaults)
{
    WeakRefStr text("ab", 2);
    text.append(String("cd", 2));
    EXPECT_TRUE(text == ztk::string("abcd"));
    ASSERT_NE(cached("abcd"), nullptr);
    // The result of append is itself interned, so the addresses match.
    EXPECT_EQ(text.data(), string_buf::str(cached("abcd")));

    const String empty;
    const WeakRefStr weak_empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty == weak_empty);
    EXPECT_TRUE(String("", 0) == empty);
    // A null pointer gives the shared empty text.
    EXPECT_TRUE(String(nullptr, 0) == empty);
    EXPECT_EQ(String("xyz", 3).to_string(), "xyz");
    BaseString::clearCache();
    EXPECT_NE(cached(""), nullptr); // the library keeps the empty text
}

// Four threads create and drop the same text over and over, so its block is freed and made anew
// while others look it up.
TEST(InternedStringTest, ThreadsInternAndReleaseTogether)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                const String shared("shared-by-threads", 17);
                const String copy(shared);
                // Destroyed first, before the two String objects, so its lazy release never brings
                // the count to 0; a String drops the last reference.
                const WeakRefStr weak(copy);
                // Clears while this thread holds references, so the shared block must survive.
                if (i % 100 == 0)
                    BaseString::clearCache();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    BaseString::clearCache();
    EXPECT_EQ(cached("shared-by-threads"), nullptr);
}
