// The toolbar resource the kit's manager loads: a well-formed block of either resource compiler
// gives its image size and ids; short, odd or mutated blocks are refused or read within bounds.
#include <stingray.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// Feeds hand-built and randomly damaged blocks to CToolBarResource::Parse and checks the ids it
// keeps. A block here is four header words (version, width 16, height 15, count) and one word per
// id, so three ids make 14 bytes. The size is passed apart from the data, which lets a test
// announce fewer bytes than the vector holds.
std::vector<WORD> toolBarBlock(std::vector<WORD> ids, WORD version = 1)
{
    std::vector<WORD> block = {version, 16, 15, static_cast<WORD>(ids.size())};
    block.insert(block.end(), ids.begin(), ids.end());
    return block;
}

BOOL parse(CToolBarResource& resource, const std::vector<WORD>& block, size_t bytes)
{
    return resource.Parse(block.data(), bytes);
}

TEST(KitToolBarResource, ParsesSizeAndIdsAndRefusesBrokenBlocks)
{
    CToolBarResource resource;
    std::vector<WORD> good = toolBarBlock({0xE100, 0, 0xE101});
    ASSERT_TRUE(parse(resource, good, good.size() * sizeof(WORD)));
    EXPECT_EQ(resource.m_sizeImage, CSize(16, 15));
    EXPECT_EQ(resource.m_ids, (std::vector<UINT>{0xE100, 0, 0xE101}));
    // windres writes 32-bit words and no version.
    const DWORD gnu[] = {16, 15, 2, 0xE100, 0};
    ASSERT_TRUE(resource.Parse(gnu, sizeof gnu));
    EXPECT_EQ(resource.m_sizeImage, CSize(16, 15));
    EXPECT_EQ(resource.m_ids, (std::vector<UINT>{0xE100, 0}));
    // Two ids need five 32-bit words, 20 bytes; with 19 the count no longer fits.
    EXPECT_FALSE(resource.Parse(gnu, sizeof gnu - 1));

    struct Case
    {
        const char* what;
        std::vector<WORD> block;
        size_t bytes;
    };
    // Each block has one fault. The unknown version, for example, comes with all its 10 bytes, so
    // only the version can cause the refusal.
    const Case broken[] = {
        {"count beyond the block", good, (good.size() - 1) * sizeof(WORD)},
        {"shorter than the header", good, 6},
        {"unknown version", toolBarBlock({1}, 2), 10},
        {"no image width", {1, 0, 15, 0}, 8},
    };
    for (const Case& c : broken)
    {
        EXPECT_FALSE(parse(resource, c.block, c.bytes)) << c.what;
        EXPECT_TRUE(resource.m_ids.empty()) << c.what;
    }
    EXPECT_FALSE(resource.Parse(nullptr, 8));
    std::vector<WORD> empty = toolBarBlock({});
    // A count of zero is valid, so only the return value tells an empty toolbar from a refused
    // block.
    EXPECT_TRUE(parse(resource, empty, empty.size() * sizeof(WORD)));
    EXPECT_TRUE(resource.m_ids.empty());
}

TEST(KitToolBarResource, MutatedBlocksNeverReadPastTheirEnd)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(38);
    const std::vector<WORD> good = toolBarBlock({0xE100, 0, 0xE101, 0xE103});
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<WORD> block = good;
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
            block[random() % block.size()] = static_cast<WORD>(random());
        // Eight words give sizes from 0 to 16 bytes, odd ones included.
        size_t bytes = random() % (block.size() * sizeof(WORD) + 1);
        // An exact copy on the heap: a read past the size would leave it.
        std::vector<BYTE> exact(reinterpret_cast<const BYTE*>(block.data()),
                                reinterpret_cast<const BYTE*>(block.data()) + bytes);
        CToolBarResource resource;
        // Accepted ids must fit behind a four-word header; the 32-bit layout needs more room per
        // id, so the bound holds for it too.
        if (resource.Parse(exact.data(), exact.size()))
            EXPECT_LE((4 + resource.m_ids.size()) * sizeof(WORD), exact.size());
        else
            EXPECT_TRUE(resource.m_ids.empty());
    }
}

} // namespace
