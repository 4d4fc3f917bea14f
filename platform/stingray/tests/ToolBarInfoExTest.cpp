// The binary block of a customisable toolbar's buttons: it brings back the buttons and their
// count, also of an empty bar; malformed blocks fail cleanly and leave no buttons.
#include <stingray.h>

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<BYTE> blockOf(const SECCustomToolBarInfoEx& bar)
{
    std::vector<BYTE> block;
    bar.MakeBinaryBtnInfo(block);
    return block;
}

std::vector<BYTE> blockOf(std::vector<SECBtnInfo> buttons)
{
    SECCustomToolBarInfoEx bar;
    bar.m_btnInfo = std::move(buttons);
    return blockOf(bar);
}

// A record that holds a button before it loads a block.
struct LoadedBar : SECCustomToolBarInfoEx
{
    LoadedBar() { m_btnInfo = {{1, 2, {3}}}; }
};

TEST(KitButtonBlock, RoundTripsTheButtonsAndTheirCount)
{
    const std::vector<std::vector<SECBtnInfo>> bars = {
        {},
        {{0xE100, 0, {}}},
        {{0xE100, 0, {}}, {0, 1, {}}, {0x8123, 0x80000, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0xFFFFFFFF, 0x20000, {0xFF}}},
    };
    for (const auto& buttons : bars)
    {
        std::vector<BYTE> block = blockOf(buttons);
        LoadedBar loaded;
        ASSERT_TRUE(loaded.MakeBtnInfoFromBinary(block.data(), block.size()));
        EXPECT_EQ(loaded.GetBtnCount(), buttons.size());
        EXPECT_EQ(loaded.m_btnInfo, buttons);
    }
}

TEST(KitButtonBlock, MalformedBlocksLeaveNoButtons)
{
    std::vector<BYTE> good = blockOf(std::vector<SECBtnInfo>{{7, 0, {1, 2}}, {8, 0, {}}});
    std::vector<BYTE> oversized = good;
    oversized[4] = 0xFF;  // a count far beyond the block
    std::vector<BYTE> longData = good;
    longData[16] = 0x7F;  // the first button's data runs past the end
    std::vector<BYTE> trailing = good;
    trailing.push_back(0);
    const std::vector<std::vector<BYTE>> blocks = {
        {}, {'S', 'B', 'I'}, {'X', 'B', 'I', '1', 0, 0, 0, 0}, std::vector<BYTE>(good.begin(), good.end() - 1),
        oversized, longData, trailing,
    };
    for (const auto& block : blocks)
    {
        LoadedBar loaded;
        EXPECT_FALSE(loaded.MakeBtnInfoFromBinary(block.data(), block.size()));
        EXPECT_EQ(loaded.GetBtnCount(), 0u);
    }
    SECCustomToolBarInfoEx loaded;
    EXPECT_FALSE(loaded.MakeBtnInfoFromBinary(nullptr, 8));
}

TEST(KitButtonBlock, MutatedBlocksAnswerOrFailCleanly)
{
    std::vector<BYTE> good = blockOf(std::vector<SECBtnInfo>{{7, 1, {1, 2, 3}}, {8, 0, {}}, {9, 0x80000, {4}}});
    std::mt19937 random(0x5EC);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<BYTE> block = good;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            block[random() % block.size()] = static_cast<BYTE>(random());
        if (random() % 4 == 0)
            block.resize(random() % (block.size() + 1));
        SECCustomToolBarInfoEx loaded;
        if (loaded.MakeBtnInfoFromBinary(block.data(), block.size()))
            EXPECT_EQ(blockOf(loaded), block);  // what it accepts, it writes back the same
        else
            EXPECT_EQ(loaded.GetBtnCount(), 0u);
    }
}

} // namespace
