/*
 * Checks that cached_profile answers repeated reads from memory and passes writes to its target on
 * commit or destruction. Most tests put it in front of a recording_profile, which supplies preset
 * values and logs each call as text, so caching shows as calls that are absent. Resetting the
 * cache pointer destroys the cache and triggers the final write, after which the log is read. The
 * last test uses a real ini_file instead, to show where the two classes treat booleans
 * differently.
 */
#include "ztk/cached_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_profile.h"
#include "temp_folder.h"
#include "ztk/ini_file.h"

using ztk::auto_ptr;
using ztk::cached_profile;
using ztk_test::recording_profile;

namespace {

class CachedProfileTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so target has to be declared before cache,
    // which is built from it. Both pointers then refer to the same recorder.
    CachedProfileTest() : target(new recording_profile), cache(new cached_profile(auto_ptr<ztk::iprofile>(target))) {}

    auto_ptr<recording_profile> target; // outlives the cache, so its calls can be read afterwards
    auto_ptr<cached_profile> cache;
};

} // namespace

TEST_F(CachedProfileTest, FirstReadIsCachedWithItsDefault)
{
    EXPECT_EQ(cache->read_string("S", "k", "a"), "a");
    // The default returned by the first read was stored as the value, so the second default is
    // ignored and the target is not asked again.
    EXPECT_EQ(cache->read_string("S", "k", "b"), "a");
    EXPECT_EQ(target->count("read_string S k a"), 1u);
    EXPECT_EQ(target->calls.size(), 1u);

    target->ints["S|n"] = 7;
    EXPECT_EQ(cache->read_int("S", "n", 0), 7);
    // A change made in the target after the first read stays invisible to this cache.
    target->ints["S|n"] = 8;
    EXPECT_EQ(cache->read_int("S", "n", 0), 7);

    // Sections are case-sensitive: "s" is a second entry.
    EXPECT_EQ(cache->read_string("s", "k", "other"), "other");
    cache.reset();
    EXPECT_EQ(target->calls.size(), 3u); // nothing changed, nothing written
}

TEST_F(CachedProfileTest, KindIsFixedByFirstUse)
{
    // The first use makes the entry an integer. A text read then yields an empty string instead of
    // its default \"x\", a text write is dropped, and the binary size is 0. The log is compared
    // before the fixture destroys the cache, which would write again.
    cache->write_int("S", "k", 5);
    EXPECT_EQ(cache->read_string("S", "k", "x"), "");
    cache->write_string("S", "k", "ignored");
    EXPECT_EQ(cache->read_int("S", "k", 0), 5);
    EXPECT_EQ(cache->get_binary_size("S", "k"), 0u);
    cache->commit();
    EXPECT_EQ(target->calls, std::vector<std::string>{"write_int S k 5"});
}

TEST_F(CachedProfileTest, BooleansAreIntegers)
{
    cache->write_bool("S", "b", true);
    EXPECT_TRUE(cache->read_bool("S", "b", false));
    EXPECT_TRUE(cache->read_bool("S", "missing", true));
    cache->commit();
    EXPECT_EQ(target->count("write_int S b 1"), 1u);
    // The default true travels to the target as the integer 1, through read_int and not read_bool.
    EXPECT_EQ(target->count("read_int S missing 1"), 1u);
}

TEST_F(CachedProfileTest, CommitRewritesTextsButBlocksOnce)
{
    cache->write_string("S", "text", "v");
    const char bytes[3] = {'x', 'y', 'z'};
    cache->write_binary("S", "block", bytes, 3);
    // Each commit writes the text again, while the block is written by the first one alone. Two
    // commits and the destruction give three text writes and one block write.
    cache->commit();
    cache->commit();
    EXPECT_EQ(target->count("write_string S text v"), 2u);
    EXPECT_EQ(target->count("write_binary S block xyz"), 1u);
    cache.reset();
    EXPECT_EQ(target->count("write_string S text v"), 3u);
    EXPECT_EQ(target->count("write_binary S block xyz"), 1u);
}

TEST_F(CachedProfileTest, DestructionWritesSectionsAndKeysInOrder)
{
    cache->write_string("b", "z", "1");
    cache->write_string("a", "y", "2");
    cache->write_string("a", "x", "3");
    cache.reset();
    // Output is sorted by section and then by key, whatever the order of writing: z was written
    // first and comes out last.
    const std::vector<std::string> expected = {"write_string a x 3", "write_string a y 2", "write_string b z 1"};
    EXPECT_EQ(target->calls, expected);
}

TEST_F(CachedProfileTest, BinaryIsFetchedOnceAndCopiedOut)
{
    target->blocks["S|blk"] = "abcd";
    // Asking for the size is what first touches the block. The reads that follow are served from
    // memory, so the log holds a single fetch of 4 bytes even though 8 are requested later.
    EXPECT_EQ(cache->get_binary_size("S", "blk"), 4u);
    char out[8] = {};
    cache->read_binary("S", "blk", out, 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    // Asking for more than is stored copies only what is there.
    char big[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
    cache->read_binary("S", "blk", big, 8);
    EXPECT_EQ(std::string(big, 8), "abcd----");
    EXPECT_EQ(target->count("get_binary_size S blk "), 1u);
    EXPECT_EQ(target->count("read_binary S blk 4"), 1u);
}

TEST_F(CachedProfileTest, IndexedAndListReadsGoThroughTheCache)
{
    target->strings["S|List"] = "2,5";
    target->strings["S|It2"] = "two";
    target->strings["S|It5"] = "12x";
    ztk::iprofile::index_list values;
    cache->read_multiple("S", "List", ',', "It", values);
    const ztk::iprofile::index_list expected = {{2, "two"}, {5, "12x"}};
    EXPECT_EQ(values, expected);
    // The entry is already cached as the text \"12x\", whose leading digits give 12.
    EXPECT_EQ(cache->read_by_index_int("S", "It", 5), 12);
    cache->write_by_index_string("S", "It", 2, "deux");
    EXPECT_EQ(cache->read_by_index_string("S", "It", 2), "deux");
    // The three calls are the reads of List, It2 and It5. The indexed write replaced the cached
    // It2 and has not reached the target yet.
    EXPECT_EQ(target->calls.size(), 3u);
}

TEST(CachedProfileFailures, EmptyTargetThrowsAtFirstUse)
{
    cached_profile cache{auto_ptr<ztk::iprofile>()};
    cache.write_string("S", "k", "v"); // needs no target yet
    try {
        // An uncached read has to go to the target, which is where the null pointer is noticed.
        // The commit below fails for the same reason, as the earlier write is still pending.
        cache.read_int("S", "n", 0);
        FAIL() << "read through an empty target";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_type(), 1u);
        EXPECT_EQ(e.get_message(), "Ztk Memory Exception: Null Pointer auto_ptr::operator->");
    }
    EXPECT_THROW(cache.commit(), ztk::memory_exception);
    // Destruction cannot report the failure and must not end the process.
}

TEST(CachedProfileOverIni, BooleansDisagreeWithTheIniProfile)
{
    ztk_test::temp_folder folder;
    const std::string name = folder / "cache.ini";
    auto_ptr<ztk::ini_file> ini(new ztk::ini_file(name));
    {
        // The inner scope ends the cache's life, so the flag is in the file before the ini profile
        // reads it.
        cached_profile cache{auto_ptr<ztk::iprofile>(ini)};
        cache.write_bool("S", "flag", true);
    }
    EXPECT_EQ(ini->read_string("S", "flag", ""), "1");
    // The cache stored the integer 1, but the ini profile accepts just the text \"true\", so it
    // answers false despite the default true. In the other direction the cache reads \"true\" as
    // an integer, gets 0 and also answers false.
    EXPECT_FALSE(ini->read_bool("S", "flag", true));

    ini->write_bool("S", "text", true);
    cached_profile cache{auto_ptr<ztk::iprofile>(ini)};
    EXPECT_TRUE(cache.read_bool("S", "flag", false));
    EXPECT_FALSE(cache.read_bool("S", "text", true));
}
