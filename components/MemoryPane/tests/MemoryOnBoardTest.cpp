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
    static void SetUpTestSuite()
    {
        com = new kcl::ScopedCoInitialize(COINIT_APARTMENTTHREADED);
        board = new BoardMemory(L"0x1008");
    }
    // Every reference into CKavrel.exe goes before COM ends on this thread.
    static void TearDownTestSuite()
    {
        delete board;
        board = nullptr;
        delete com;
        com = nullptr;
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

kcl::ScopedCoInitialize* MemoryOnBoard::com = nullptr;
BoardMemory* MemoryOnBoard::board = nullptr;

TEST_F(MemoryOnBoard, ReadsTheVisibleRangeAndWritesImmediately)
{
    ASSERT_EQ(board->board("ram-set 37 1000 01 02 03 04 5a"), "");
    {
        // The accessor itself answers, under a transaction of its project.
        IKV_TransactionPtr transaction;
        IKV_ProjectPtr project;
        ASSERT_EQ(IKV_ProjectObjectPtr(board->accessor())->get_Project(&project), S_OK);
        ASSERT_EQ(IKV_TransactionManagerPtr(project)->CreateTransaction(10000, &transaction), S_OK);
        ASSERT_EQ(IKV_ResourcePtr(board->accessor())->JoinTransaction(transaction), S_OK);
        SAFEARRAY* answer = nullptr;
        const HRESULT hr = board->accessor()->Read(transaction, 0x1000, 5, &answer);
        IErrorInfo* info = nullptr;
        GetErrorInfo(0, &info);
        BSTR text = nullptr;
        if (info) {
            info->GetDescription(&text);
            info->Release();
        }
        ASSERT_EQ(hr, S_OK) << (text ? _bstr_t(text, false) : _bstr_t(L"")).operator const char*();
        ASSERT_EQ(answer->rgsabound[0].cElements, 5u);
        SafeArrayDestroy(answer);
        transaction->Close();
    }
    data->SetAccessor(board->accessor());
    data->SetVisibleRange(0x1000, 8);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x1000, 0x1008); }));
    EXPECT_EQ(data->GetByte(0x1003), 0x04);
    EXPECT_EQ(data->GetByte(0x1004), 0x5A);

    data->SetByte(0x1004, 0x3C);
    EXPECT_EQ(board->board("ram-get 37 1004 1"), "3c");
    ASSERT_TRUE(waitUntil([&] { return data->IsByteAvailable(0x1004); }));
    EXPECT_EQ(data->GetByte(0x1004), 0x3C);
}

TEST_F(MemoryOnBoard, DeferredWritesReachTheBoardOnlyWhenFlushed)
{
    data->SetAccessor(board->accessor());
    data->SetWriteImmediately(false);
    ASSERT_EQ(board->board("ram-set 37 1000 00 00 00"), "");
    data->SetBytes(0x1000, {0xA1, 0xA2});
    data->SetByte(0x1002, 0xA3);
    EXPECT_EQ(board->board("ram-get 37 1000 3"), "00 00 00");
    data->WritePending();
    EXPECT_EQ(board->board("ram-get 37 1000 3"), "a1 a2 a3");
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
