// The cache over a "MemoryAccessor" of a chip in CKavrel.exe on the simulated board: reads of
// the visible range, immediate and deferred writes reaching the board's RAM, and an accessor
// whose end cuts the last line short.
#include <gtest/gtest.h>

#include "BoardMemory.h"
#include "HexEditorData.h"
#include "Waiting.h"

#include "kcl/ScopedCoInitialize.h"

using MemoryPane::HexEditorData;
using memorytest::BoardMemory;
using memorytest::waitUntil;

namespace {

class MemoryOnBoard : public testing::Test {
protected:
    static void SetUpTestSuite() { board = new BoardMemory(L"0x1008"); }
    static void TearDownTestSuite()
    {
        delete board;
        board = nullptr;
    }
    void TearDown() override { data.reset(); }
    bool allAvailable(uint32_t from, uint32_t to)
    {
        for (uint32_t a = from; a < to; ++a)
            if (!data->IsByteAvailable(a))
                return false;
        return true;
    }

    static kcl::ScopedCoInitialize* com;
    static BoardMemory* board;
    std::unique_ptr<HexEditorData> data = std::make_unique<HexEditorData>();
};

kcl::ScopedCoInitialize* MemoryOnBoard::com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
BoardMemory* MemoryOnBoard::board = nullptr;

TEST_F(MemoryOnBoard, ReadsTheVisibleRangeAndWritesImmediately)
{
    ASSERT_EQ(board->board("ram-set 37 1000 01 02 03 04 5a"), "ok");
    data->SetAccessor(board->accessor());
    data->SetVisibleRange(0x1000, 8);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x1000, 0x1008); }));
    EXPECT_EQ(data->GetByte(0x1003), 0x04);
    EXPECT_EQ(data->GetByte(0x1004), 0x5A);

    data->SetByte(0x1004, 0x3C);
    EXPECT_EQ(board->board("ram-get 37 1004 1"), "ok 3c");
    ASSERT_TRUE(waitUntil([&] { return data->IsByteAvailable(0x1004); }));
    EXPECT_EQ(data->GetByte(0x1004), 0x3C);
}

TEST_F(MemoryOnBoard, DeferredWritesReachTheBoardOnlyWhenFlushed)
{
    data->SetAccessor(board->accessor());
    data->SetWriteImmediately(false);
    ASSERT_EQ(board->board("ram-set 37 1000 00 00 00"), "ok");
    data->SetBytes(0x1000, {0xA1, 0xA2});
    data->SetByte(0x1002, 0xA3);
    EXPECT_EQ(board->board("ram-get 37 1000 3"), "ok 00 00 00");
    data->WritePending();
    EXPECT_EQ(board->board("ram-get 37 1000 3"), "ok a1 a2 a3");
    EXPECT_FALSE(data->IsBytePending(0x1000));
}

// The accessor ends at 0x1008: a visible range cut at that end is read whole, nothing unreadable.
TEST_F(MemoryOnBoard, RangeCutAtTheAccessorsEndIsReadWithoutFailure)
{
    data->SetAccessor(board->accessor());
    data->SetVisibleRange(0x1000, 8);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x1000, 0x1008) || data->IsByteUnreadable(0x1000); }));
    for (uint32_t a = 0x1000; a < 0x1008; ++a)
        EXPECT_FALSE(data->IsByteUnreadable(a)) << a;
}

} // namespace
