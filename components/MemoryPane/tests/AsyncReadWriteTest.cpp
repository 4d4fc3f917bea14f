// Transfers on the worker against the test's own accessor: one named transaction per transfer,
// the arrays sent and taken, cancels, and exactly one completion for every request.
#include <gtest/gtest.h>

#include "AsyncReadWrite.h"
#include "FakeAccessor.h"
#include "Waiting.h"

#include "kcl/ScopedCoInitialize.h"

#include <atomic>
#include <mutex>
#include <vector>

using MemoryPane::AsyncReadWrite;
using memorytest::FakeAccessor;
using memorytest::waitUntil;

namespace {

// One callback's arguments and the thread it ran on. The data stays empty for writes and for reads
// that bring no bytes.
struct Completion {
    bool write;
    bool ok;
    uint32_t address;
    uint32_t count;
    std::vector<uint8_t> data;
    DWORD thread;
};

// Callbacks append from the worker while the test thread polls, so both sides take this lock.
std::mutex completionsLock;
std::vector<Completion> completions;

void onRead(void*, bool ok, uint32_t address, uint32_t count, const uint8_t* data)
{
    std::lock_guard<std::mutex> guard(completionsLock);
    // The bytes are copied during the callback, so the checks made later do not depend on how long
    // the pointer stays valid.
    completions.push_back({false, ok, address, count, data ? std::vector<uint8_t>(data, data + count)
                                                          : std::vector<uint8_t>{},
                           GetCurrentThreadId()});
}

void onWrite(void*, bool ok, uint32_t address, uint32_t count)
{
    std::lock_guard<std::mutex> guard(completionsLock);
    completions.push_back({true, ok, address, count, {}, GetCurrentThreadId()});
}

// Returns a copy, so a test can walk it without the lock while further completions arrive.
std::vector<Completion> completed()
{
    std::lock_guard<std::mutex> guard(completionsLock);
    return completions;
}

class AsyncReadWriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test; leftovers would satisfy the counts waited for in the next
        // one.
        completions.clear();
        accessor = memorytest::newFakeAccessor(0x1000);
    }
    void TearDown() override
    {
        // The transfer object goes first, while the test still holds its own reference to the
        // accessor.
        access.reset();
        accessor->Release();
    }
    // The count is the total since SetUp, not the number of new completions.
    void waitForCompletions(size_t n)
    {
        ASSERT_TRUE(waitUntil([&] { return completed().size() >= n; }));
    }

    // Declared first, so COM is initialized before the transfer object is made and left only after
    // that object is destroyed.
    kcl::ScopedCoInitialize com{COINIT_APARTMENTTHREADED};
    FakeAccessor* accessor = nullptr;
    std::unique_ptr<AsyncReadWrite> access = std::make_unique<AsyncReadWrite>(&onRead, &onWrite);
};

// The unit is singular for exactly one byte, and the address is upper-case hex without padding:
// 0xab gives 0xAB.
TEST_F(AsyncReadWriteTest, TransactionNames)
{
    EXPECT_EQ(MemoryPane::readTransactionName(0x1A0, 1), L"Reading 1 Byte at address 0x1A0");
    EXPECT_EQ(MemoryPane::readTransactionName(0xFFFFFFF0, 16), L"Reading 16 Bytes at address 0xFFFFFFF0");
    EXPECT_EQ(MemoryPane::writeTransactionName(0, 1), L"Writing 1 Byte at address 0x0");
    EXPECT_EQ(MemoryPane::writeTransactionName(0xab, 300), L"Writing 300 Bytes at address 0xAB");
}

TEST_F(AsyncReadWriteTest, ZeroBytesCompleteAtOnceOnTheCaller)
{
    access->SetAccessor(accessor);
    access->Read(0x10, 0, nullptr);
    access->Write(0x10, 0, nullptr, nullptr);
    // Read without waiting: the empty requests must have called back before Read and Write
    // returned.
    const auto done = completed();
    ASSERT_EQ(done.size(), 2u);
    for (const Completion& c : done) {
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.count, 0u);
        EXPECT_EQ(c.thread, GetCurrentThreadId());
    }
    EXPECT_TRUE(accessor->transactions().empty());
}

TEST_F(AsyncReadWriteTest, WriteThenReadEachUnderItsOwnTransactionInOrder)
{
    access->SetAccessor(accessor);
    const uint8_t bytes[] = {0x12, 0x34};
    access->Write(0x1A0, 2, bytes, nullptr);
    access->Read(0x1A0, 1, nullptr);
    waitForCompletions(2);

    const auto done = completed();
    EXPECT_TRUE(done[0].write);
    EXPECT_TRUE(done[0].ok);
    EXPECT_FALSE(done[1].write);
    EXPECT_TRUE(done[1].ok);
    // The one byte read is the first of the two just written, so the write had reached the memory
    // before the read ran.
    EXPECT_EQ(done[1].data, std::vector<uint8_t>{0x12});
    EXPECT_NE(done[0].thread, GetCurrentThreadId());

    const auto transfers = accessor->transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].transactionName, L"Writing 2 Bytes at address 0x1A0");
    EXPECT_EQ(transfers[0].types, (std::vector<VARTYPE>{VT_UI1, VT_UI1}));
    EXPECT_EQ(transfers[1].transactionName, L"Reading 1 Byte at address 0x1A0");
    // Closing is checked without a wait, so it must come before the completion is reported; only
    // the release may come later.
    for (const auto& t : accessor->transactions()) {
        EXPECT_TRUE(t.joined);
        EXPECT_TRUE(t.closed);
    }
    // The worker lets go of each transaction after its completion, not never.
    EXPECT_TRUE(waitUntil([&] { return accessor->liveTransactions() == 0; }));
}

// A read answers ok only with every byte the chip gave; short answers and values that are not
// bytes fail it, and its transaction is closed in every case.
TEST_F(AsyncReadWriteTest, ReadAnswers)
{
    struct Case {
        const char* what;
        uint32_t shortAnswer;
        VARTYPE type;
        bool ok;
    } cases[] = {
        {"full answer", 0xFFFFFFFF, VT_UI1, true},
        {"short answer", 2, VT_UI1, false},
        {"numbers as text convert", 0xFFFFFFFF, VT_BSTR, true},
        {"values beyond a byte", 0xFFFFFFFF, VT_I2, false},
    };
    access->SetAccessor(accessor);
    accessor->setMemory(0x20, {1, 2, 3, 4});
    size_t n = 0;
    for (const Case& c : cases) {
        accessor->answerShort(c.shortAnswer);
        accessor->answerAsType(c.type);
        access->Read(0x20, 4, nullptr);
        // The count runs on across the cases, so each pass waits for its own completion and the
        // last entry belongs to it.
        waitForCompletions(++n);
        const Completion last = completed().back();
        EXPECT_EQ(last.ok, c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(last.data, (std::vector<uint8_t>{1, 2, 3, 4})) << c.what;
        EXPECT_TRUE(accessor->transactions().back().closed) << c.what;
    }
    accessor->failAddress(0x21);
    access->Read(0x20, 4, nullptr);
    waitForCompletions(++n);
    EXPECT_FALSE(completed().back().ok);
    EXPECT_TRUE(accessor->transactions().back().closed);
    EXPECT_TRUE(waitUntil([&] { return accessor->liveTransactions() == 0; }));
}

TEST_F(AsyncReadWriteTest, CancelDuringReadCancelsItsTransactionAndCompletesEveryRequest)
{
    access->SetAccessor(accessor);
    // The held read keeps the worker busy, so the second request is still in the queue when the
    // cancel comes.
    accessor->holdReads(true);
    access->Read(0x0, 16, nullptr);
    access->Read(0x10, 16, nullptr); // queued behind, dropped by the cancel
    // The first read must have reached the accessor; a cancel before that could find no
    // transaction to cancel.
    ASSERT_TRUE(accessor->waitForTransfers(1));
    access->Cancel();
    waitForCompletions(2);

    const auto transactions = accessor->transactions();
    // Two requests but one transaction: the queued read is dropped before it opens its own, yet
    // still gets its completion.
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_TRUE(transactions[0].cancelled);
    // The cancel reaches the transaction from the calling thread, as the worker is held inside the
    // read.
    EXPECT_EQ(transactions[0].cancelThread, GetCurrentThreadId());
    // A transaction ends either cancelled or closed, so the worker must not close this one
    // afterwards.
    EXPECT_FALSE(transactions[0].closed);
    for (const Completion& c : completed())
        EXPECT_FALSE(c.ok);
    EXPECT_EQ(accessor->transfers().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return accessor->liveTransactions() == 0; }));
}

TEST_F(AsyncReadWriteTest, RequestsWithoutAccessorCompleteNotOk)
{
    const uint8_t byte = 7;
    access->Read(0, 4, nullptr);
    access->Write(0, 1, &byte, nullptr);
    waitForCompletions(2);
    for (const Completion& c : completed())
        EXPECT_FALSE(c.ok);

    access->SetAccessor(accessor);
    // Null takes the accessor away again, and later requests fail as they did before one was set.
    access->SetAccessor(nullptr);
    EXPECT_EQ(access->GetAccessor(), nullptr);
    access->Read(0, 4, nullptr);
    // Three counts the two requests made before an accessor was set and the one just above.
    waitForCompletions(3);
    EXPECT_FALSE(completed().back().ok);
}

} // namespace
