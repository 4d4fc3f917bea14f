// The mailbox messenger over the memory protocol of an AUX plug-in, to the mailbox block in the
// simulated DisplayPort sink's DPCD behind the AMD display library stand-in.
#include "AuxTestSupport.h"
#include "InboxFakes.h"
#include "PluginHostTestSupport.h"

#include "MemoryAccessorFactoryImp.h"
#include "MessengerCreationStrings.h"
#include "ServerTestSupport.h"

#include <optional>

using hosttest::Array;
using hosttest::byteArray;
using hosttest::bytesOf;
using hosttest::lastErrorText;
using inboxtest::HeldMemory;
using inboxtest::LinkChip;

namespace {

// These tests drive the mailbox messenger from end to end, down to the bytes in the simulated
// sink. The fixture resets the sink, loads the plug-in, builds a memory accessor from its factory,
// puts that accessor under the link, connects and joins one transaction. A test then tells the
// sink by text command how its mailbox behaves, sends and receives through the messenger, and
// reads the block back through the same control.
constexpr int kMemoryProtocol = 2;

// The thread's error text, narrowed for a failure message.
std::string failure()
{
    const std::wstring text = lastErrorText();
    return std::string(text.begin(), text.end());
}

class MailBoxOnAux : public hosttest::HostTest {
protected:
    MailBoxOnAux() { CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings()); }
    ~MailBoxOnAux() override
    {
        // Members are destroyed only after this body, so the chip is destroyed here, while the
        // creation strings are still set.
        m_chip.reset();
        CKavrel::setProgramCreationStrings({});
    }

    void SetUp() override
    {
        ASSERT_EQ(m_sink("reset"), "ok");
        m_chip.emplace(L"MailBoxMessenger");
        const CKavrel::PluginPtr plugin = load({servertest::besideTestProgram(L"DpAmd.ckvp")});
        ASSERT_TRUE(plugin);
        ASSERT_EQ(plugin->getNumberOfDevices(), 1); // the sink's output, as the PC's features list it
        m_factory = hosttest::createFactory<CKavrel::MemoryAccessorFactoryImp>(kMemoryProtocol);
        IKV_MemoryAccessorPtr memory;
        ASSERT_EQ(ATL::CComQIPtr<IKV_MemoryAccessorFactory>(m_factory)->Create(hosttest::settings(L""), &memory), S_OK)
            << failure();
        // The messenger's reads and writes go through this accessor, so it is in place before the
        // link connects.
        m_chip->inner->memory = memory;
        IKV_PropertiesPtr(m_chip->link)->SetProperty(_bstr_t(L"MailboxAddress"), _bstr_t(L"0x1F000"));
        ASSERT_EQ(m_chip->link->Connect(), S_OK) << failure();
        m_transaction = hosttest::FakeTransaction::create(5);
        ASSERT_EQ(IKV_ResourcePtr(m_chip->link)->JoinTransaction(m_transaction), S_OK)
            << failure();
    }

    kvp_test::StandInControl m_sink{L"atiadlxx.dll"};
    std::optional<LinkChip<HeldMemory>> m_chip;
    ATL::CComPtr<IUnknown> m_factory;
    ATL::CComPtr<IKV_Transaction> m_transaction;
};

TEST_F(MailBoxOnAux, ARequestIsAnsweredThroughTheSinksDpcd)
{
    ASSERT_EQ(m_sink("aux mailbox 1f000 100 6e 01 02 03"), "ok");
    const IKV_MessengerPtr messenger(m_chip->link);
    const Array request(byteArray({0x51, 0x82, 0x01, 0x10, 0xAA, 0xBB}));
    ASSERT_EQ(messenger->SendMessage(m_transaction, 0, request.get()), S_OK)
        << failure();
    // The block starts at 0x1F000 with the request flag, followed at +4 by the first four request
    // bytes. The state word is at 0x1F01C (+28) and the other two bytes start at 0x1F024 (+36),
    // with a 0 after them.
    EXPECT_EQ(m_sink("aux get 1f000 8"), "ok 01 00 00 00 51 82 01 10");
    EXPECT_EQ(m_sink("aux get 1f01c 4"), "ok 01 00 00 00");
    EXPECT_EQ(m_sink("aux get 1f024 3"), "ok aa bb 00");

    SAFEARRAY* reply = nullptr;
    ASSERT_EQ(messenger->ReceiveMessage(m_transaction, 2000, &reply), S_OK)
        << failure();
    // A reply has 68 bytes whatever the chip filled in: the header byte 0x6E, three zeros, then 64
    // payload bytes, of which 01 02 03 are the first.
    std::vector<unsigned char> expected(68, 0);
    expected[0] = 0x6E;
    expected[4] = 0x01;
    expected[5] = 0x02;
    expected[6] = 0x03;
    EXPECT_EQ(bytesOf(Array(reply).get()), expected);
    EXPECT_EQ(m_sink("aux get 1f000 1"), "ok 00") << "the chip took the request";
}

TEST_F(MailBoxOnAux, AChipThatNeverAnswersTimesOut)
{
    ASSERT_EQ(m_sink("aux mailbox 1f000 never"), "ok");
    const IKV_MessengerPtr messenger(m_chip->link);
    const Array request(byteArray({0x51, 0x81, 0x02, 0x00}));
    ASSERT_EQ(messenger->SendMessage(m_transaction, 0, request.get()), S_OK);
    SAFEARRAY* reply = nullptr;
    EXPECT_EQ(messenger->ReceiveMessage(m_transaction, 200, &reply), static_cast<HRESULT>(0x800455F0));
    EXPECT_EQ(lastErrorText(), L"Current operation has failed due to time out.");
    // The time-out leaves the state word as the send wrote it; the receive does not take the
    // request back.
    EXPECT_EQ(m_sink("aux get 1f01c 4"), "ok 01 00 00 00");
}

} // namespace
