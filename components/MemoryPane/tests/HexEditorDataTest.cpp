// The paged byte cache against the test's own accessor: the window's placement and range
// checks, reads run by run over the visible range, the cell states, deferred and immediate
// writes in blocks, failed writes kept pending, and cancels.
#include <gtest/gtest.h>

#include "FakeAccessor.h"
#include "HexEditorData.h"
#include "Waiting.h"

#include "kcl/ScopedCoInitialize.h"

#include <stdexcept>

using MemoryPane::HexEditorData;
using memorytest::FakeAccessor;
using memorytest::TransferRecord;
using memorytest::waitUntil;

namespace {

// The data object starts without an accessor; a test that needs the chip calls bind() first.
// Window placement and pending bytes can thus be tested with no reads at all.
class HexEditorDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        accessor = memorytest::newFakeAccessor(0x1000);
        // Each cell holds the low byte of its address times 7, so neighbours differ and a shifted
        // read shows: address 3 holds 21, address 4 holds 28. The pattern repeats every 256 bytes.
        for (uint32_t a = 0; a < 0x1000; ++a)
            accessor->setMemory(a, {uint8_t(a * 7)});
    }
    void TearDown() override
    {
        // The data object goes first, while the fixture's own reference still keeps the accessor
        // alive.
        data.reset();
        accessor->Release();
    }
    void bind() { data->SetAccessor(accessor); }
    bool allAvailable(uint32_t from, uint32_t to)
    {
        for (uint32_t a = from; a < to; ++a)
            if (!data->IsByteAvailable(a))
                return false;
        return true;
    }
    std::vector<TransferRecord> writes()
    {
        std::vector<TransferRecord> found;
        for (const TransferRecord& t : accessor->transfers())
            if (t.write)
                found.push_back(t);
        return found;
    }

    // Declared first, so COM is initialised before the other members are made and uninitialised
    // after they are gone.
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    FakeAccessor* accessor = nullptr;
    std::unique_ptr<HexEditorData> data = std::make_unique<HexEditorData>();
};

TEST_F(HexEditorDataTest, FirstRangeReadsOnceAndFillsTheCells)
{
    bind();
    data->SetVisibleRange(0, 256);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 256); }));
    // Centring the range would put the base below zero, so the window starts at 0.
    EXPECT_EQ(data->WindowBase(), 0u);
    const auto transfers = accessor->transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].address, 0u);
    EXPECT_EQ(transfers[0].count, 256u);
    EXPECT_EQ(data->GetByte(3), 21);
    EXPECT_FALSE(data->IsByteChanged(3));
    EXPECT_FALSE(data->IsBusy());

    // A page further inside the window reads only what is new.
    data->SetVisibleRange(0x80, 256);
    // The view now covers 0x80 to 0x17F. Bytes up to 0xFF came with the first read, which leaves
    // 0x80 bytes from 0x100 on.
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x80, 0x180); }));
    ASSERT_EQ(accessor->transfers().size(), 2u);
    EXPECT_EQ(accessor->transfers()[1].address, 0x100u);
    EXPECT_EQ(accessor->transfers()[1].count, 0x80u);
}

TEST_F(HexEditorDataTest, WindowPlacementAndRangeChecks)
{
    // The highest range accepted: it ends at 0xFFFFFFFF. Centring would give base 0xFFFF7F80 and
    // run past the address space, so the 0x10000-byte window is pushed down to end at 0xFFFFFFFF.
    data->SetVisibleRange(0xFFFFFF00, 0xFF);
    EXPECT_EQ(data->WindowBase(), 0xFFFEFFFFu);
    data->SetVisibleRange(0x100000, 0x100);
    // With room on both sides the range sits in the middle: 0xFF00 spare bytes leave 0x7F80 below
    // it, so the base is 0xF8080.
    EXPECT_EQ(data->WindowBase(), 0x100000u - (0x10000u - 0x100u) / 2);
    // A range as large as the window leaves no spare bytes, so the base is the address itself.
    data->SetVisibleRange(0x10, 0x10000);
    EXPECT_EQ(data->WindowBase(), 0x10u);

    // Each case is one byte over a limit: the first sum reaches 2^32, which would wrap to 0 in 32
    // bits, and the second size is one more than the window holds.
    struct Refused {
        uint32_t address, size;
        const char* text;
    } refused[] = {
        {0xFFFFFF00, 0x100, "adress + size point to beyond end of address space."},
        {0, 0x10001, "size argument for the SetVisibleRange is too big."},
    };
    for (const Refused& r : refused) {
        try {
            data->SetVisibleRange(r.address, r.size);
            ADD_FAILURE() << r.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), r.text);
        }
    }
    // The refused calls must leave the window where it was. Address 0x10 lies inside it but has no
    // value yet, while 0x5 lies below its base, hence the two exception types.
    EXPECT_EQ(data->WindowBase(), 0x10u);
    EXPECT_THROW(data->GetByte(0x10), std::invalid_argument); // never read
    EXPECT_THROW(data->GetByte(0x5), std::out_of_range);
    EXPECT_THROW(data->IsByteChanged(0x5), std::out_of_range);
}

TEST_F(HexEditorDataTest, FailedRunBecomesUnreadableAndTheNextRunIsRead)
{
    bind();
    // Fills the middle first, so that the larger range below has a gap on either side: 0x00 to
    // 0x1F and 0x30 to 0x3F, each read as a run of its own.
    data->SetVisibleRange(0x20, 0x10);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x20, 0x30); }));
    accessor->failAddress(0x05);
    data->SetVisibleRange(0, 0x40);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x30, 0x40); }));
    // The one failing address, 0x05, costs its whole run, up to 0x1F. The waited-for second run
    // shows that reading went on past the failure, and the total is three transfers: one before
    // and two here.
    EXPECT_TRUE(data->IsByteUnreadable(0x00));
    EXPECT_TRUE(data->IsByteUnreadable(0x1F));
    EXPECT_FALSE(data->IsByteAvailable(0x1F));
    EXPECT_FALSE(data->IsByteUnreadable(0x20));
    EXPECT_EQ(accessor->transfers().size(), 3u);
}

TEST_F(HexEditorDataTest, RefreshMarksBytesThatChangedOnTheChip)
{
    bind();
    data->SetVisibleRange(0, 0x10);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x10); }));
    accessor->setMemory(4, {0xAA});
    // The wait that follows relies on Refresh making the cells unavailable at once; otherwise it
    // could pass on the old bytes.
    data->Refresh();
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x10); }));
    EXPECT_TRUE(data->IsByteChanged(4));
    EXPECT_EQ(data->GetByte(4), 0xAA);
    EXPECT_FALSE(data->IsByteChanged(5));
    // The mark compares with the previous read, not with the first one: this read finds 0xAA
    // again, so the mark goes.
    data->Refresh();
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x10); }));
    EXPECT_FALSE(data->IsByteChanged(4));
}

// A read that began before a Refresh answers for the chip as it was: the Refresh's bytes come
// from a read of its own, also when the view moved to another address meanwhile.
TEST_F(HexEditorDataTest, ReadBegunBeforeARefreshIsNotTakenAsItsAnswer)
{
    struct Case {
        const char* what;
        uint32_t movedTo; // visible range's start after the read began
    } cases[] = {{"same address", 0x000}, {"new address inside the old read", 0x008}};
    bind();
    for (const Case& c : cases) {
        // Moves the view off the bytes under test and lets it fill, so that each case has to read
        // them anew.
        data->SetVisibleRange(0x200, 0x10);
        data->Refresh();
        ASSERT_TRUE(waitUntil([&] { return allAvailable(0x200, 0x210); })) << c.what;
        accessor->setMemory(0, std::vector<uint8_t>(0x20, 0x11));
        accessor->delayAnswers(true);
        const size_t before = accessor->transfers().size();
        data->SetVisibleRange(0, 0x20);
        data->Refresh();
        // The read holds the accessor's lock from its log entry until it has taken its bytes and
        // waits. Once this returns, the old answer is fixed at 0x11, and the 0x22 set next can't
        // get into it.
        ASSERT_TRUE(accessor->waitForTransfers(before + 1)) << c.what;
        accessor->setMemory(0, std::vector<uint8_t>(0x20, 0x22));
        data->SetVisibleRange(c.movedTo, 0x10);
        data->Refresh();
        // Lets the outdated answer of 0x11 through first; a cache that took it for the Refresh's
        // answer would fail the comparison below.
        accessor->delayAnswers(false);
        ASSERT_TRUE(waitUntil([&] { return allAvailable(c.movedTo, c.movedTo + 0x10); })) << c.what;
        for (uint32_t a = c.movedTo; a < c.movedTo + 0x10; ++a)
            ASSERT_EQ(data->GetByte(a), 0x22) << c.what << " at " << a;
        EXPECT_FALSE(data->IsBusy()) << c.what;
    }
}

TEST_F(HexEditorDataTest, DeferredWritesGoOutInAscendingBlocks)
{
    // Bytes that don't adjoin go out in separate blocks, and a block holds at most 100 bytes: 250
    // bytes from 0x100 split into 100 at 0x100, 100 at 0x164 and 50 at 0x1C8.
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> pending; // address, count
        std::vector<std::pair<uint32_t, uint32_t>> written;
    } cases[] = {
        {"three bytes", {{0x10, 2}, {0x20, 1}}, {{0x10, 2}, {0x20, 1}}},
        {"250 bytes", {{0x100, 250}}, {{0x100, 100}, {0x164, 100}, {0x1C8, 50}}},
    };
    bind();
    data->SetWriteImmediately(false);
    size_t before = 0;
    for (const Case& c : cases) {
        for (auto [address, count] : c.pending)
            data->SetBytes(address, std::vector<uint8_t>(count, 0x5C));
        EXPECT_TRUE(data->IsBytePending(c.pending[0].first)) << c.what;
        EXPECT_TRUE(writes().size() == before) << c.what;
        data->WritePending();
        // Looked at without waiting: WritePending has to have made its writes by the time it
        // returns. The log keeps growing over the cases, so each one compares from where the last
        // ended.
        const auto made = writes();
        ASSERT_EQ(made.size(), before + c.written.size()) << c.what;
        for (size_t i = 0; i < c.written.size(); ++i) {
            EXPECT_EQ(made[before + i].address, c.written[i].first) << c.what;
            EXPECT_EQ(made[before + i].count, c.written[i].second) << c.what;
        }
        before = made.size();
        EXPECT_FALSE(data->IsBytePending(c.pending[0].first)) << c.what;
    }
    // Address 0x1F9, the last of the 250 bytes, shows that the short final block arrived whole.
    EXPECT_EQ(accessor->memory()[0x1C8 + 49], 0x5C);
}

TEST_F(HexEditorDataTest, FailedWriteKeepsItsBytesPending)
{
    bind();
    data->SetVisibleRange(0, 0x40);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x40); }));
    accessor->failAddress(0x21);

    // Immediate: the failure reaches the caller and the byte stays pending.
    try {
        data->SetByte(0x21, 0x99);
        ADD_FAILURE() << "a failed write returned";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Failed to write buffer.");
    }
    // A cell can be pending and unreadable at once, and GetByte then still answers the value the
    // user entered.
    EXPECT_TRUE(data->IsBytePending(0x21));
    EXPECT_TRUE(data->IsByteUnreadable(0x21));
    EXPECT_EQ(data->GetByte(0x21), 0x99);

    // Deferred: the failing block and the ones after it stay pending, newer values winning.
    data->SetWriteImmediately(false);
    // Entered out of order on purpose. Going by address, 0x10 is written, 0x21 fails and 0x30 is
    // not reached, so the last two stay pending; 0x77 has replaced the 0x99 left from the
    // immediate write.
    data->SetBytes(0x10, {1, 2});
    data->SetBytes(0x30, {3});
    data->SetByte(0x21, 0x77);
    EXPECT_THROW(data->WritePending(), std::runtime_error);
    EXPECT_FALSE(data->IsBytePending(0x10));
    EXPECT_EQ(data->GetByte(0x21), 0x77);
    EXPECT_TRUE(data->IsBytePending(0x30));
    EXPECT_EQ(data->GetByte(0x30), 3);

    EXPECT_TRUE(data->IsBusy());
    // Cancel alone has to end the busy state; dropping the unwritten bytes is left to
    // DiscardPending.
    data->Cancel();
    EXPECT_FALSE(data->IsBusy());
    data->DiscardPending();
    EXPECT_FALSE(data->IsBytePending(0x30));

    data->SetWriteImmediately(true);
    // WritePending is for deferred writing: with immediate writing on it throws, even though
    // nothing is pending any more.
    EXPECT_THROW(data->WritePending(), std::runtime_error);
}

TEST_F(HexEditorDataTest, ImmediateWriteReachesTheChipAndIsReadBack)
{
    bind();
    data->SetVisibleRange(0, 0x10);
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x10); }));
    data->SetByte(0x5, 0x3C);
    // Checked without a wait, since SetByte must have written by its return. The cell's
    // availability comes back later, with the read that follows, and is waited for.
    EXPECT_EQ(accessor->memory()[0x5], 0x3C);
    EXPECT_FALSE(data->IsBytePending(0x5));
    ASSERT_TRUE(waitUntil([&] { return data->IsByteAvailable(0x5); }));
    EXPECT_EQ(data->GetByte(0x5), 0x3C);
    EXPECT_EQ(data->GetByte(0x4), 28);
}

TEST_F(HexEditorDataTest, CancelledReadDoesNotStopLaterReading)
{
    bind();
    accessor->holdReads(true);
    data->SetVisibleRange(0, 0x10);
    ASSERT_TRUE(accessor->waitForTransfers(1));
    data->Cancel();
    ASSERT_TRUE(waitUntil([&] { return data->IsByteUnreadable(0); }));
    EXPECT_FALSE(data->IsBusy());
    // Has to come before the Refresh, or the new read would be held as well and the last wait
    // would time out.
    accessor->holdReads(false);
    data->Refresh();
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0, 0x10); }));
}

// A cancelled read whose accessor goes on and answers late: the answer counts as the read's own
// (its bytes, or its cells unreadable), unless a Refresh came first, whose read then follows and
// shows the chip as it is now. The cancelled transaction is left to the core; every other one is
// closed.
TEST_F(HexEditorDataTest, CancelledReadAnsweringLateEndsAndTheNextRefreshReadsAgain)
{
    struct Case {
        const char* what;
        bool fails;          // the late answer is the cancel's failure
        bool refreshFirst;   // a Refresh comes before the late answer
    } cases[] = {{"late failure", true, false},
                 {"late bytes", false, false},
                 {"late failure after a Refresh", true, true},
                 {"late bytes after a Refresh", false, true}};
    bind();
    // Goes up by two per case, so no value recurs: the cases use 0x10 and 0x11, 0x12 and 0x13 and
    // so on, and a byte left over from an earlier case can't pass for a new one.
    uint8_t old = 0x10;
    for (const Case& c : cases) {
        const uint8_t now = uint8_t(old + 1);
        accessor->setMemory(0x100, std::vector<uint8_t>(0x10, old));
        data->SetVisibleRange(0x100, 0x10);
        data->Refresh();
        ASSERT_TRUE(waitUntil([&] { return allAvailable(0x100, 0x110) && data->GetByte(0x100) == old; })) << c.what;

        // The log spans all cases; the transactions from this index on belong to the current one.
        const size_t earlier = accessor->transactions().size();
        accessor->answerLate(true, c.fails);
        const size_t before = accessor->transfers().size();
        data->Refresh();
        ASSERT_TRUE(accessor->waitForTransfers(before + 1)) << c.what;
        data->Cancel();
        // Not busy from the cancel on, although the accessor is still holding the read.
        EXPECT_FALSE(data->IsBusy()) << c.what;
        // The held read took its bytes before this, so old and now tell apart whose answer ends up
        // in the cells.
        accessor->setMemory(0x100, std::vector<uint8_t>(0x10, now));
        if (c.refreshFirst)
            data->Refresh();
        accessor->answerLate(false);

        if (c.refreshFirst) {
            ASSERT_TRUE(waitUntil([&] { return allAvailable(0x100, 0x110); })) << c.what;
            for (uint32_t a = 0x100; a < 0x110; ++a)
                ASSERT_EQ(data->GetByte(a), now) << c.what << " at " << a;
        } else {
            ASSERT_TRUE(waitUntil([&] {
                return c.fails ? data->IsByteUnreadable(0x10F) : data->IsByteAvailable(0x10F);
            })) << c.what;
            for (uint32_t a = 0x100; a < 0x110; ++a) {
                EXPECT_EQ(data->IsByteUnreadable(a), c.fails) << c.what << " at " << a;
                if (!c.fails)
                    ASSERT_EQ(data->GetByte(a), old) << c.what << " at " << a;
            }
            data->Refresh();
            ASSERT_TRUE(waitUntil([&] { return allAvailable(0x100, 0x110) && data->GetByte(0x100) == now; }))
                << c.what;
            EXPECT_EQ(data->GetByte(0x10F), now) << c.what;
        }
        EXPECT_FALSE(data->IsBusy()) << c.what;

        const std::vector<memorytest::TransactionRecord> transactions = accessor->transactions();
        size_t cancelled = 0;
        for (size_t i = earlier; i < transactions.size(); ++i) {
            const memorytest::TransactionRecord& t = transactions[i];
            // Exactly one of the two: closing a cancelled transaction is as much a failure as
            // leaving one open.
            EXPECT_TRUE(t.closed != t.cancelled) << c.what << ": transaction " << i;
            cancelled += t.cancelled ? 1 : 0;
        }
        EXPECT_EQ(cancelled, 1u) << c.what;
        old = uint8_t(now + 1);
    }
}

// A cancel the core never got (the call refused) leaves the read to end on its own, and its
// transaction is closed then, not left open to hold the accessor.
TEST_F(HexEditorDataTest, ReadWhoseCancelIsRefusedClosesItsTransactionWhenItEnds)
{
    bind();
    accessor->setMemory(0x100, std::vector<uint8_t>(0x10, 0x21));
    data->SetVisibleRange(0x100, 0x10);
    const size_t earlier = accessor->transactions().size();
    accessor->refuseCancels(true);
    accessor->answerLate(true);
    data->Refresh();
    ASSERT_TRUE(accessor->waitForTransfers(1));
    // The fake answers this with an error and records nothing, so the read ends because answerLate
    // is switched off, not because of the cancel.
    data->Cancel();
    accessor->answerLate(false);
    ASSERT_TRUE(waitUntil([&] {
        // One copy serves both the size check and the access, so the log can't change between
        // them.
        const std::vector<memorytest::TransactionRecord> transactions = accessor->transactions();
        return transactions.size() > earlier && transactions[earlier].closed;
    }));
    EXPECT_FALSE(accessor->transactions()[earlier].cancelled);
    accessor->refuseCancels(false);
    accessor->setMemory(0x100, std::vector<uint8_t>(0x10, 0x22));
    data->Refresh();
    ASSERT_TRUE(waitUntil([&] { return allAvailable(0x100, 0x110) && data->GetByte(0x100) == 0x22; }));
    // Covers the whole test, including the reads made before and after the refused cancel.
    for (const memorytest::TransactionRecord& t : accessor->transactions())
        EXPECT_TRUE(t.closed || t.cancelled) << "a transaction left open";
}

TEST_F(HexEditorDataTest, PendingBytesOutsideTheWindowSurviveAMove)
{
    // No accessor is bound, so the entered byte is the one value the cache can have. The move puts
    // the window's base at 0x1F8080, far above 0x8.
    data->SetWriteImmediately(false);
    data->SetByte(0x8, 0x42);
    data->SetVisibleRange(0x200000, 0x100);
    EXPECT_TRUE(data->IsByteAvailable(0x8));
    EXPECT_EQ(data->GetByte(0x8), 0x42);
    // Outside the window a cell without a pending byte is reported as unavailable; unlike GetByte
    // and IsByteChanged, the query doesn't throw there.
    EXPECT_FALSE(data->IsByteAvailable(0x9));
}

} // namespace
