// The mailbox messenger over a scripted memory accessor: the writes of a send, the polled reads
// of a receive, sizes, addresses and its errors.
#include "InboxFakes.h"
#include "MessengerCreationStrings.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

using chaintest::Array;
using chaintest::byteArray;
using chaintest::lastErrorText;
using inboxtest::LinkChip;
using inboxtest::ScriptedMemory;

namespace {

// The tests check the mailbox messenger against a fake memory that logs writes as text and serves
// reads from a byte block. A send is judged by comparing the whole log, so order, offsets and
// padding all count; taking the log also empties it for the next step. A receive is judged by the
// times of its reads, by the number of reads before the block turns ready, and by where the
// block's bytes land in the reply. The last test covers what Connect and JoinTransaction require.
constexpr HRESULT kInvalidMessageSize = static_cast<HRESULT>(0x80045640);
constexpr HRESULT kTimeOut = static_cast<HRESULT>(0x800455F0);

// Gives consecutive values, so that a shifted or swapped byte shows up in a comparison:
// counting(68) runs from 0x10 to 0x53. The cast lets longer runs wrap past 0xFF.
std::vector<unsigned char> counting(size_t count, unsigned char first = 0x10)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

// Puts a space before each byte, so the result can follow an offset directly: "Write +4" and the
// byte 0x0A make "Write +4 0A".
std::wstring hexOf(const std::vector<unsigned char>& bytes)
{
    std::wstring text;
    for (unsigned char byte : bytes) {
        wchar_t part[8];
        swprintf(part, 8, L" %02X", byte);
        text += part;
    }
    return text;
}

class MailBoxTest : public ::testing::Test {
protected:
    MailBoxTest() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~MailBoxTest() override { CKavrel::setProgramCreationStrings({}); }

    // A connected mailbox at the text's address.
    void connect(LinkChip<ScriptedMemory>& chip, const wchar_t* address = L"0x1F000")
    {
        // Connect fails without this property, so it is set first. A failed ASSERT below leaves
        // only this helper; the calling test carries on.
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"MailboxAddress"), _bstr_t(address));
        ASSERT_EQ(chip.link->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

TEST_F(MailBoxTest, ASendWritesStateHeaderPayloadAndFlagInThatOrder)
{
    LinkChip<ScriptedMemory> chip(L"MailBoxMessenger");
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    const Array four(byteArray({0x01, 0x02, 0x03, 0x04}));
    // Not connected yet, so the send fails. The full log comparison after the next send also shows
    // that this one wrote nothing.
    EXPECT_EQ(messenger->SendMessage(transaction, 0, four.get()), E_POINTER);
    connect(chip);

    ASSERT_EQ(messenger->SendMessage(transaction, 0, four.get()), S_OK);
    // Four bytes fill the message header at +4, so there is no payload write at +36. The flag at
    // +0 comes last, when the rest of the request is already in the block.
    EXPECT_EQ(chip.inner->takeWrites(), L"Write +28 01 00 00 00\nWrite +4 01 02 03 04\nWrite +0 01 00 00 00\n");

    // The fifth byte is the first one of the payload. That write spans 64 elements, so AA is
    // followed by 63 without a value, which the log shows as "--".
    const Array five(byteArray({0x01, 0x02, 0x03, 0x04, 0xAA}));
    ASSERT_EQ(messenger->SendMessage(transaction, 0, five.get()), S_OK);
    std::wstring empties;
    for (int i = 0; i < 63; ++i)
        empties += L" --";
    EXPECT_EQ(chip.inner->takeWrites(),
              L"Write +28 01 00 00 00\nWrite +4 01 02 03 04\nWrite +36 AA" + empties + L"\nWrite +0 01 00 00 00\n");

    // The largest message: 4 header bytes and 64 payload bytes, which leave no element of the
    // payload write unfilled.
    const std::vector<unsigned char> full = counting(68);
    const Array sixtyEight(byteArray(full));
    ASSERT_EQ(messenger->SendMessage(transaction, 0, sixtyEight.get()), S_OK);
    EXPECT_EQ(chip.inner->takeWrites(), L"Write +28 01 00 00 00\nWrite +4" +
                                            hexOf({full.begin(), full.begin() + 4}) + L"\nWrite +36" +
                                            hexOf({full.begin() + 4, full.end()}) + L"\nWrite +0 01 00 00 00\n");

    // Sizes outside 4 to 68 write nothing.
    for (size_t size : {0u, 3u, 69u}) {
        const Array wrong(byteArray(counting(size)));
        EXPECT_EQ(messenger->SendMessage(transaction, 0, wrong.get()), kInvalidMessageSize) << size;
        EXPECT_EQ(lastErrorText(), L"Invalid message size");
    }
    EXPECT_EQ(chip.inner->takeWrites(), L"");

    // A failing write ends the send: the request flag is never raised.
    chip.inner->failingWrite = 1;
    EXPECT_EQ(messenger->SendMessage(transaction, 0, five.get()), E_ACCESSDENIED);
    EXPECT_EQ(chip.inner->takeWrites(), L"Write +28 01 00 00 00\n");

    long size = 0;
    ASSERT_EQ(messenger->MaxSendSize(&size), S_OK);
    EXPECT_EQ(size, 68);
    ASSERT_EQ(messenger->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 68);
}

TEST_F(MailBoxTest, AReceiveReadsTheBlockUntilTheStateWordIsThree)
{
    LinkChip<ScriptedMemory> chip(L"MailBoxMessenger");
    const IKV_MessengerPtr messenger(chip.link);
    const auto transaction = chaintest::transaction();
    connect(chip, L"126976"); // 0x1F000
    SAFEARRAY* received = nullptr;

    // Time-out 0: one read.
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 0, &received), kTimeOut);
    EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
    EXPECT_EQ(chip.inner->readTimes.size(), 1u);

    // A chip that never answers is read every 50 ms until the time is up.
    chip.inner->readTimes.clear();
    EXPECT_EQ(messenger->ReceiveMessage(transaction, 120, &received), kTimeOut);
    const std::vector<double> reads = chip.inner->readTimes;
    // With reads 50 ms apart, 120 ms has room for reads at about 0, 50 and 100 ms and perhaps one
    // at the end. The bounds of two and four, and 45 ms for the gap, leave slack for the
    // scheduler.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_LE(reads.size(), 4u);
    for (size_t i = 1; i < reads.size(); ++i)
        EXPECT_GE(reads[i] - reads[i - 1], 0.045);
    EXPECT_GE(reads.back() - reads.front(), 0.1);

    // The reply: the reply header's lowest byte, three 0 bytes, all 64 payload bytes.
    chip.inner->readTimes.clear();
    // The third read is the first to find the block ready, which the count of read times below
    // confirms.
    chip.inner->readyAfter = 3;
    chip.inner->block[12] = 0x6E;
    // The byte next to the header's lowest one is set to show that it is dropped: expected[1]
    // stays 0.
    chip.inner->block[13] = 0x77;
    // The payload lies at 100 to 163 in the block and at 4 to 67 in the reply, so these two bytes
    // mark its ends: 163 - 100 + 4 = 67.
    chip.inner->block[100] = 0xC1;
    chip.inner->block[163] = 0xC2;
    ASSERT_EQ(messenger->ReceiveMessage(transaction, 2000, &received), S_OK);
    const std::vector<unsigned char> reply = chaintest::bytesOf(Array(received).get());
    std::vector<unsigned char> expected(68, 0);
    expected[0] = 0x6E;
    expected[4] = 0xC1;
    expected[67] = 0xC2;
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(chip.inner->readTimes.size(), 3u);
    // Nothing is written back after a reply.
    EXPECT_EQ(chip.inner->takeWrites(), L"");

    // Sizes on both sides of 188 are refused. The length must match, not merely suffice: 189 bytes
    // would still reach past the payload's end at 163.
    for (long wrongSize : {187L, 189L}) {
        chip.inner->readSize = wrongSize;
        EXPECT_EQ(messenger->ReceiveMessage(transaction, 100, &received), static_cast<HRESULT>(0x80045635));
        EXPECT_EQ(lastErrorText(), L"Invalid mailbox size");
    }
}

TEST_F(MailBoxTest, ConnectAndJoinNeedTheMemoryFeature)
{
    LinkChip<ScriptedMemory> chip(L"MailBoxMessenger");
    const auto transaction = chaintest::transaction();
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(lastErrorText(), L"Feature is not connected");

    // No default address: the property must be there.
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x80045623));
    chip.inner->Disconnect();
    // The prefix is in capitals on purpose; the Connect that succeeds below shows that 0X is read
    // as well as 0x.
    IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"MailboxAddress"), _bstr_t(L"0X1F000"));
    EXPECT_EQ(chip.link->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(lastErrorText(), L"Inner feature is not connected");
    chip.inner->Connect();
    ASSERT_EQ(chip.link->Connect(), S_OK);

    ASSERT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), S_OK);
    EXPECT_EQ(chip.inner->joins, 1);
    // The link itself stays connected. The join looks at the inner feature again and refuses with
    // the same code as before Connect.
    chip.inner->Disconnect();
    EXPECT_EQ(IKV_ResourcePtr(chip.link)->JoinTransaction(transaction), static_cast<HRESULT>(0x80045F33));

    // The address texts: both forms name the same block.
    chip.inner->Connect();
    // The link is disconnected between addresses, so that each new text is taken up by a new
    // Connect.
    ASSERT_EQ(chip.link->Disconnect(), S_OK);
    for (const wchar_t* address : {L"0x1F000", L"126976"}) {
        IKV_PropertiesPtr(chip.link)->SetProperty(_bstr_t(L"MailboxAddress"), _bstr_t(address));
        ASSERT_EQ(chip.link->Connect(), S_OK);
        const Array four(byteArray({0x01, 0x02, 0x03, 0x04}));
        ASSERT_EQ(IKV_MessengerPtr(chip.link)->SendMessage(transaction, 0, four.get()), S_OK);
        // Ten characters are enough here, because they hold the offset of the first write, and a
        // block placed elsewhere would change it.
        EXPECT_EQ(chip.inner->takeWrites().substr(0, 10), L"Write +28 ") << address;
        ASSERT_EQ(chip.link->Disconnect(), S_OK);
    }
}

} // namespace
