// The guard of a mapping: each block compared with its recorded digest when a read first reaches
// it, reads outside the mapping refused, and a block found unlike its digest never counted as
// compared.
#include "VodTestSupport.h"

#include "vod/ContentDigest.h"
#include "vod/MappingGuard.h"

#include <memory>
#include <random>

using namespace vod;
using namespace vod::testing;

namespace {

class MappingGuardTest : public ::testing::Test {
protected:
    MappingGuardTest() : bytes(3 * kDigestBlock + 100)
    {
        std::mt19937 random(5);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        record.blocks = block_digests(bytes.data(), bytes.size());
    }
    ~MappingGuardTest() override { MappingGuard::release(bytes.data()); }

    const MappingGuard& guard(bool checked = false)
    {
        EXPECT_TRUE(MappingGuard::install(
            std::make_unique<MappingGuard>(bytes.data(), bytes.size(), folder.file("databases.vod"), record, checked)));
        return *MappingGuard::of(bytes.data());
    }
    std::string damageAt(size_t offset) const
    {
        return "the compiled database '" + folder.file("databases.vod") +
               "' is damaged: bytes unlike those that were checked at offset " + std::to_string(offset);
    }

    cmn::testing::TempFolder folder;
    std::vector<uint8_t> bytes;
    CheckRecord record;
};

TEST_F(MappingGuardTest, ComparesEachBlockWhereItIsFirstRead)
{
    bytes[2 * kDigestBlock + 7] ^= 4;
    const MappingGuard& checked = guard();
    EXPECT_EQ(checked.digest(), combine_digests(bytes.size(), record.blocks));
    // Ranges inside sound blocks, one that ends at the damaged block's edge, the last short block.
    checked.ensure(0, kDigestBlock);
    checked.ensure(kDigestBlock - 2, kDigestBlock + 2);
    checked.ensure(3 * kDigestBlock, 100);
    EXPECT_EQ(checked.comparedBlocks(), 3u);
    // Any read that reaches the damaged block fails, every time.
    for (const auto& [offset, length] : {std::pair<uint64_t, uint64_t>{2 * kDigestBlock - 1, 2},
                                         {2 * kDigestBlock + 7, 1}, {0, bytes.size()}}) {
        EXPECT_TRUE(failsWith([&] { checked.ensure(offset, length); }, damageAt(2 * kDigestBlock))) << offset;
    }
    EXPECT_EQ(checked.comparedBlocks(), 3u);
    // The record beside the file now says it is damaged.
    const auto marked = read_check_record(check_record_path(folder.file("databases.vod")));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->damaged);
    EXPECT_EQ(marked->damageOffset, 2 * kDigestBlock);
}

TEST_F(MappingGuardTest, ReadsOutsideTheMappingFailAlsoAfterTheFullCheck)
{
    for (const bool checked : {false, true}) {
        const MappingGuard& held = guard(checked);
        for (const auto& [offset, length] : {std::pair<uint64_t, uint64_t>{bytes.size() - 3, 4},
                                             {bytes.size(), 1}, {~0ull - 2, 4}, {0, bytes.size() + 1}}) {
            EXPECT_TRUE(failsWith([&] { held.ensure(offset, length); }, "is damaged: a read outside the file at offset " +
                                                                            std::to_string(offset)));
        }
        held.ensure(bytes.size() - 4, 4);
        held.ensure(bytes.size(), 0);
        EXPECT_EQ(held.comparedBlocks(), checked ? record.blocks.size() : 1u);
    }
}

TEST_F(MappingGuardTest, ReadsOfAMappingWithoutAGuardAreNotChecked)
{
    const CheckedBytes unguarded(bytes.data());
    EXPECT_EQ(unguarded.word(kDigestBlock), word_at(bytes.data(), kDigestBlock));
    guard();
    bytes[kDigestBlock] ^= 1;
    EXPECT_TRUE(failsWith([&] { CheckedBytes(bytes.data()).word(kDigestBlock); }, damageAt(kDigestBlock)));
    MappingGuard::release(bytes.data());
    EXPECT_EQ(CheckedBytes(bytes.data()).word(kDigestBlock), word_at(bytes.data(), kDigestBlock));
}

} // namespace
