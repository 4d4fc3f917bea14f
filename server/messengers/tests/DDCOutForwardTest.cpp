// The DDC out forward link over a scripted user messenger that speaks SMT as the chip does.
#include "DDCFakes.h"
#include "MessengerCreationStrings.h"
#include "RecordingListener.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

using namespace chaintest;

namespace {

using Bytes = std::vector<unsigned char>;

// Tests a link that carries display messages inside SMT transactions of an inner messenger, which
// here is scripted and logs its calls. The fixture builds the chip, and connect() marks the inner
// messenger so that the link can find it. A transfer then joins the inner messenger to the
// transaction, opens port 8, exchanges one data frame and closes again, and the tests compare the
// log with that sequence. The log lives as long as the chip, so take() has to clear earlier calls
// before an exact comparison.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x800455F5);

// A transaction on port 8 whose data message gets `reply` (after the SMT header).
std::deque<Bytes> transactionAnswering(const Bytes& reply)
{
    // The chip's reply to the open hands out the 5, and the later frames of both sides carry it.
    // With the reply {0x00, 0x05} the data message is FE 00 05 00 05.
    Bytes data{0xFE, 0x00, 5};
    data.insert(data.end(), reply.begin(), reply.end());
    // One entry for each frame the link sends, in order: the open, the data and the close.
    return {{0xFE, 0x01, 0x01, 5}, data, {0xFE, 0x01, 0x03, 5}};
}

// Each test starts with a chip whose link is not connected yet, so the refusals can be checked
// before connect() is called.
class DDCOutForwardTest : public ::testing::Test {
protected:
    DDCOutForwardTest()
    {
        // The strings are set before the chip is built. The destructor goes the other way round:
        // it releases the chip while they are still set, then empties them so that nothing carries
        // over to the next test.
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        m_chip = std::make_unique<DDCChip>(L"DDCOutForward");
        m_chip->inner->peer = [](const Bytes& sent) { return willingSmtChip(sent); };
    }
    ~DDCOutForwardTest() override
    {
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    // Makes the scripted messenger the component's user messenger and connects the link.
    void connect()
    {
        // Both properties are needed: with FeatureType alone the link's Connect() returns
        // 0x80045F30.
        setProperty(m_chip->innerHolder, L"FeatureType", L"Messenger");
        setProperty(m_chip->innerHolder, L"User", L"true");
        ASSERT_EQ(m_chip->link->Connect(), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
        // Empties the log, so that the first comparison in a test sees only the calls of its own
        // transfers.
        m_chip->inner->take();
    }

    IKV_MessengerPtr messenger() const { return IKV_MessengerPtr(m_chip->link); }

    // Declared first, so COM is initialised before the other members are created and is left only
    // after they have released their interfaces.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    std::unique_ptr<DDCChip> m_chip;
    ATL::CComPtr<IKV_Transaction> m_transaction = chaintest::transaction();
};

TEST_F(DDCOutForwardTest, ConnectsToTheUserMessengerAndJoinsItOnEveryTransfer)
{
    EXPECT_EQ(property(m_chip->link, L"I2CAddress"), L"0x6e");
    const Array message(byteArray({0x01}));
    SAFEARRAY* received = nullptr;
    EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), kNotConnected);
    EXPECT_EQ(lastErrorText(), L"The feature is not connected");
    EXPECT_EQ(messenger()->ReceiveMessage(m_transaction, 0, &received), kNotConnected);
    EXPECT_EQ(IKV_ResourcePtr(m_chip->link)->JoinTransaction(m_transaction), kNotConnected);

    // The messenger must be the component's connected user messenger.
    setProperty(m_chip->innerHolder, L"FeatureType", L"Messenger");
    // FeatureType is set but User is not, so the inner messenger does not count as the user
    // messenger.
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x80045F30));
    EXPECT_EQ(lastErrorText(), L"Could not retrieve a communication feature to work with");
    EXPECT_EQ(property(m_chip->link, L"Connected"), L"false");
    setProperty(m_chip->innerHolder, L"User", L"true");
    m_chip->inner->Disconnect();
    // Both properties fit now and only the inner connection is gone, which gives the same error.
    EXPECT_EQ(m_chip->link->Connect(), static_cast<HRESULT>(0x80045F30));
    m_chip->inner->Connect();

    connect();
    EXPECT_EQ(property(m_chip->link, L"Connected"), L"true");
    // Connecting twice is no error, and neither is the second Disconnect() at the end of this
    // test.
    EXPECT_EQ(m_chip->link->Connect(), S_OK);
    ASSERT_EQ(IKV_ResourcePtr(m_chip->link)->JoinTransaction(m_transaction), S_OK);
    EXPECT_EQ(m_chip->inner->take(), L"Join\n");
    ASSERT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), S_OK);
    // With start position 0, rfind can match only at the beginning of the log. This pins the join
    // before the open and leaves the rest of the transaction unchecked.
    EXPECT_EQ(m_chip->inner->take().rfind(L"Join\nSend FE 01 00 00 08\n", 0), 0u) << "joined before the open";

    // The inner link's failure to join stops the transfer before any byte is sent.
    m_chip->inner->failNext = true;
    EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), E_FAIL);
    EXPECT_EQ(m_chip->inner->take(), L"Join\n");

    ASSERT_EQ(m_chip->link->Disconnect(), S_OK);
    EXPECT_EQ(property(m_chip->link, L"Connected"), L"false");
    EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), kNotConnected);
    EXPECT_EQ(m_chip->link->Disconnect(), S_OK);
}

TEST_F(DDCOutForwardTest, SendsTheHostFrameAsAnI2CWriteOnPort8)
{
    connect();
    const ATL::CComPtr<IKV_DumpListener> listener = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(m_chip->link)->AddDumpListener(listener), S_OK);

    const Array message(byteArray({0x01, 0x10}));
    ASSERT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), S_OK);
    // After the header FE 02 05 comes 32, the address 6E, 51, the length as 0x80 + 2 = 82, the two
    // message bytes and a checksum. The checksum is the XOR from the address on, without the 32:
    // 6E ^ 51 ^ 82 ^ 01 ^ 10 = AC.
    EXPECT_EQ(m_chip->inner->take(), L"Join\n"
                                     L"Send FE 01 00 00 08\nReceive\n"
                                     L"Send FE 02 05 32 6E 51 82 01 10 AC\nReceive\n"
                                     L"Send FE 01 02 05\nReceive\n");
    // Listeners are called on threads of their own, so the record may arrive after SendMessage has
    // returned. It holds the I2C frame without the three SMT header bytes.
    const auto heard = dumptest::RecordingListener::of(listener).waitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[0].bytes, (Bytes{0x32, 0x6E, 0x51, 0x82, 0x01, 0x10, 0xAC}));
    EXPECT_EQ(IKV_DumpDispatcherPtr(m_chip->link)->RemoveDumpListener(listener), S_OK);

    // 115 is reported whatever the messenger takes; up to 127 bytes are sent all the same.
    m_chip->inner->maxSize = 40;
    long size = 0;
    ASSERT_EQ(messenger()->MaxSendSize(&size), S_OK);
    EXPECT_EQ(size, 115);
    ASSERT_EQ(messenger()->MaxReceiveSize(&size), S_OK);
    EXPECT_EQ(size, 115);
    m_chip->inner->maxSize = 127;
    for (size_t count : {116u, 127u}) {
        SCOPED_TRACE(count);
        const Array longMessage(byteArray(Bytes(count, 0x5A)));
        EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, longMessage.get()), S_OK);
        m_chip->inner->take();
    }
    // The length byte is 0x80 plus the count, so 127 gives FF and 128 would no longer fit. The
    // size is checked after the join but before the open, hence the lone Join in the log.
    const Array tooLong(byteArray(Bytes(128, 0x5A)));
    EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, tooLong.get()), static_cast<HRESULT>(0x800456A1));
    EXPECT_EQ(lastErrorText(), L"The message size is over maximum");
    EXPECT_EQ(m_chip->inner->take(), L"Join\n") << "nothing sent";

    // The chip's refusal reaches the caller as its SMT error.
    m_chip->inner->replies = {{0xFE, 0x01, 0x05, 5}};
    EXPECT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), static_cast<HRESULT>(0x80045692));
    EXPECT_EQ(lastErrorText(), L"Unrecognized SMT port");
}

TEST_F(DDCOutForwardTest, ReceivesTheDisplaysMessageAfterTheReplysTwoLeadingBytes)
{
    connect();
    const ATL::CComPtr<IKV_DumpListener> listener = dumptest::RecordingListener::create();
    ASSERT_EQ(IKV_DumpDispatcherPtr(m_chip->link)->AddDumpListener(listener), S_OK);

    // The leading 00 05 is cut off, and 6E 88 02 reaches both the caller and the dump listener
    // unchanged.
    m_chip->inner->replies = transactionAnswering({0x00, 0x05, 0x6E, 0x88, 0x02});
    SAFEARRAY* received = nullptr;
    ASSERT_EQ(messenger()->ReceiveMessage(m_transaction, 0, &received), S_OK);
    // The temporary Array takes over the returned SAFEARRAY and frees it at the end of the
    // statement.
    EXPECT_EQ(bytesOf(Array(received).get()), (Bytes{0x6E, 0x88, 0x02}));
    EXPECT_EQ(m_chip->inner->take(), L"Join\n"
                                     L"Send FE 01 00 00 08\nReceive\n"
                                     L"Send FE 02 05 35 6E\nReceive\n"
                                     L"Send FE 01 02 05\nReceive\n");
    const auto heard = dumptest::RecordingListener::of(listener).waitFor(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].direction, 1);
    EXPECT_EQ(heard[0].bytes, (Bytes{0x6E, 0x88, 0x02}));

    // Two bytes are an empty message; fewer are refused, after the transaction was closed.
    m_chip->inner->replies = transactionAnswering({0x00, 0x05});
    ASSERT_EQ(messenger()->ReceiveMessage(m_transaction, 0, &received), S_OK);
    EXPECT_TRUE(bytesOf(Array(received).get()).empty());
    for (const Bytes& reply : {Bytes{0x00}, Bytes{}}) {
        SCOPED_TRACE(reply.size());
        m_chip->inner->take();
        m_chip->inner->replies = transactionAnswering(reply);
        // Cleared because it still holds the pointer of an array already freed; only then does the
        // null check below say something about this call.
        received = nullptr;
        EXPECT_EQ(messenger()->ReceiveMessage(m_transaction, 0, &received), static_cast<HRESULT>(0x800455F4));
        EXPECT_EQ(lastErrorText(), L"Received data is corrupted");
        EXPECT_EQ(received, nullptr);
        const std::wstring calls = m_chip->inner->take();
        // The byte after FE is left out of the search because it differs between transactions.
        // Each one sends three frames and the 0x02 bit flips with every frame, so the close is FE
        // 01 in one transaction and FE 03 in the next.
        EXPECT_NE(calls.find(L" 02 05\nReceive\n"), std::wstring::npos) << "closed";
    }
    EXPECT_EQ(messenger()->ReceiveMessage(m_transaction, 0, nullptr), E_INVALIDARG);
}

TEST_F(DDCOutForwardTest, LoadsAndSavesItsAddress)
{
    // setProperty only stores the text; the range check happens in LoadFromProperties. 0x100 is
    // 256, one above the limit, and -1 fails with the same code.
    setProperty(m_chip->link, L"I2CAddress", L"0x100");
    EXPECT_EQ(m_chip->link->LoadFromProperties(), static_cast<HRESULT>(0x80045F35));
    EXPECT_EQ(lastErrorText(), L"The I2C address is not possible greater than 255");
    setProperty(m_chip->link, L"I2CAddress", L"-1");
    EXPECT_EQ(m_chip->link->LoadFromProperties(), static_cast<HRESULT>(0x80045F35));

    // Decimal text is accepted too, but saving writes hexadecimal: 80 comes back as 0x50.
    setProperty(m_chip->link, L"I2CAddress", L"80");
    ASSERT_EQ(m_chip->link->LoadFromProperties(), S_OK);
    ASSERT_EQ(m_chip->link->SaveToProperties(), S_OK);
    EXPECT_EQ(property(m_chip->link, L"I2CAddress"), L"0x50");

    connect();
    const Array message(byteArray({}));
    ASSERT_EQ(messenger()->SendMessage(m_transaction, 0, message.get()), S_OK);
    // An empty message still makes a full frame: the length byte is 80 and the checksum is 50 ^ 51
    // ^ 80 = 81.
    EXPECT_NE(m_chip->inner->take().find(L"Send FE 02 05 32 50 51 80 81\n"), std::wstring::npos);
    m_chip->inner->replies = transactionAnswering({0x00, 0x05});
    SAFEARRAY* received = nullptr;
    ASSERT_EQ(messenger()->ReceiveMessage(m_transaction, 0, &received), S_OK);
    Array held(received);
    // The read request uses the loaded address as well. Its control byte is 00 where the send
    // above had 02, because the three frames of that transaction left the alternating bit flipped.
    EXPECT_NE(m_chip->inner->take().find(L"Send FE 00 05 35 50\n"), std::wstring::npos);
}

} // namespace
