// The chip's SMT side, spoken to by the host's SMT client: transactions, parts, the port 8
// requests on the bus behind the chip, and each fault.
#include "boardsim/DdcResponder.h"
#include "boardsim/RegisterFile.h"
#include "boardsim/SmtChip.h"

#include <kcl/ByteArray.h>
#include <kcl/SmtClient.h>

#include <gtest/gtest.h>

#include <random>

using namespace boardsim;

namespace {

using Bytes = SmtChip::Bytes;

// Carries each host message to the chip; the answer is the next receive.
class ChipMessenger : public IKV_Messenger {
public:
    explicit ChipMessenger(SmtChip& chip) : m_chip(chip) {}

    std::vector<Bytes> sent;
    std::vector<long> receiveTimeouts;
    // Counts down on each send: with 2, the first send leaves 1 and the second reaches 0 and loses
    // its answer. At 0 nothing is lost.
    long maxSize = 64;
    // The answer to the nth message sent from now never arrives (a receive time-out).
    int loseAnswerOf = 0;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_Messenger ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed because the messenger is a member of the fixture; a Release by the
    // client must not delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP SendMessage(IKV_Transaction*, long, SAFEARRAY* message) override
    {
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(message);
        sent.emplace_back(bytes->data(), bytes->data() + bytes->size());
        // The chip runs inside the send, so its answer is ready before the host asks for it. A
        // lost answer still means that the chip has processed the message.
        m_answer = m_chip.message(sent.back());
        m_lose = loseAnswerOf > 0 && --loseAnswerOf == 0;
        return S_OK;
    }
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message) override
    {
        receiveTimeouts.push_back(timeout);
        if (m_lose) {
            // Only one receive fails. The next send works out the flag again, so the answer to a
            // resent message gets through.
            m_lose = false;
            return static_cast<HRESULT>(0x800455F0);
        }
        *message = kcl::toSafeArray(m_answer.data(), static_cast<int>(m_answer.size()));
        return S_OK;
    }
    STDMETHODIMP MaxSendSize(long* size) override { *size = maxSize; return S_OK; }
    STDMETHODIMP MaxReceiveSize(long* size) override { *size = maxSize; return S_OK; }

private:
    SmtChip& m_chip;
    Bytes m_answer;
    bool m_lose = false;
};

struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};

// Joins the host's client to the chip through the messenger, with a register file and a display on
// the bus behind it. The devices are attached by 7-bit address while requests carry the 8-bit
// form: 0x40 is addressed as 0x80, and 0x37 as 0x6E.
class SmtChipTest : public testing::Test {
protected:
    SmtChipTest()
    {
        bus.attach(0x40, registers);
        bus.attach(0x37, display);
        client.setMessenger(&messenger);
    }
    // The client holds a plain pointer to the messenger, so it is detached while the messenger
    // still exists.
    ~SmtChipTest() override { client.setMessenger(nullptr); }

    Bytes transact(const Bytes& request, uint16_t port = SmtChip::kForwardPort)
    {
        // The array is owned by a unique_ptr because transact() may throw, as the fault tests
        // expect it to.
        const std::unique_ptr<SAFEARRAY, ArrayDeleter> array(kcl::toSafeArray(request.data(), static_cast<int>(request.size())));
        const ztk::auto_ptr<ztk::buffer> reply = client.transact(array.get(), nullptr, port);
        return Bytes(reply->data(), reply->data() + reply->size());
    }
    // S_OK here means that nothing was thrown. Exceptions of other types are not caught and fail
    // the test.
    HRESULT failureOf(const Bytes& request, uint16_t port = SmtChip::kForwardPort)
    {
        try {
            transact(request, port);
        } catch (const kcl::Exception& failure) {
            return failure.code();
        }
        return S_OK;
    }

    // The order of these members matters: the chip refers to the bus, the messenger to the chip,
    // and the client to the messenger. Destruction runs in reverse, so each is destroyed before
    // what it uses.
    I2cBus bus;
    std::shared_ptr<RegisterFile> registers = std::make_shared<RegisterFile>();
    std::shared_ptr<DdcResponder> display = std::make_shared<DdcResponder>(0x37);
    SmtChip chip{bus};
    ChipMessenger messenger{chip};
    kcl::SmtClient client;
};

TEST_F(SmtChipTest, Port8WritesAndReadsTheBusBehindTheChip)
{
    // Opcode, 8-bit address, register number, then three data bytes; the reply is the status
    // alone.
    EXPECT_EQ(transact({0x32, 0x80, 0x10, 0x11, 0x22, 0x33}), Bytes{0x00});
    EXPECT_EQ(registers->get(0x10, 3), (Bytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(I2cBus::describe(bus.takeLog()), "40w:10 11 22 33:stop");
    // A write with only the register number sets where the following read starts.
    transact({0x32, 0x80, 0x10});
    EXPECT_EQ(transact({0x33, 0x80, 3}), (Bytes{0x00, 0x11, 0x22, 0x33}));
    // Nobody at the address: the status says so.
    EXPECT_EQ(transact({0x32, 0x90, 0x01}), Bytes{0x01});
    EXPECT_EQ(chip.openTransactions(), 0u);

    display->queueMessage({0x02, 0x00, 0x10});
    const Bytes reply = transact({0x35, 0x6E});
    // After the status and the opcode's low bits comes the display's message: source, length 0x80
    // + 3, payload and checksum. The checksum is an XOR that starts from 0x50, here 0xAF; the
    // payload's zero byte does not change it and is left out.
    EXPECT_EQ(reply, (Bytes{0x00, 0x05, 0x6E, 0x83, 0x02, 0x00, 0x10, static_cast<uint8_t>(0x50 ^ 0x6E ^ 0x83 ^ 0x02 ^ 0x10)}));
}

TEST_F(SmtChipTest, LongRequestsAndRepliesTravelInParts)
{
    messenger.maxSize = 16;
    chip.setPartSize(10);
    Bytes request{0x32, 0x80, 0x00};
    for (uint8_t i = 0; i < 40; ++i)
        request.push_back(static_cast<uint8_t>(0xC0 + i));
    transact(request);
    // A 16-byte message has three bytes of header, which leaves 13 for data: 43 bytes go as 13,
    // 13, 13 and 4.
    ASSERT_EQ(messenger.sent.size(), 1u + 4u + 1u);   // open, 43 bytes in chunks of 13, close
    EXPECT_EQ(registers->get(0x00, 40).back(), 0xC0 + 39);

    messenger.sent.clear();
    transact({0x32, 0x80, 0x00});
    const Bytes read = transact({0x33, 0x80, 25});
    // One status byte comes before the 25 registers, so index 25 holds register 24.
    ASSERT_EQ(read.size(), 26u);
    EXPECT_EQ(read[25], 0xC0 + 24);
    // A continue message is a bare header with the control bit clear. The first part answers the
    // request itself, so the parts of 10, 10 and 6 need only two continues.
    size_t continues = 0;
    for (const Bytes& message : messenger.sent)
        continues += message.size() == 3 && !(message[1] & 1);
    EXPECT_EQ(continues, 2u);   // 26 bytes of reply in parts of 10
}

TEST_F(SmtChipTest, AResentMessageIsAnsweredAgainAndNotRunTwice)
{
    // The chip's answer to the data message is lost once: the host resends the same bytes.
    messenger.loseAnswerOf = 2;
    transact({0x32, 0x80, 0x20, 0x02});
    EXPECT_EQ(I2cBus::describe(bus.takeLog()), "40w:20 02:stop");
    // Message 0 is the open, 1 the data message whose answer was lost, and 2 its resend. The chip
    // recognises equal bytes and returns the stored answer, which is why the log shows a single
    // write.
    EXPECT_EQ(messenger.sent[1], messenger.sent[2]);
    // A wait reply: the host listens as long as the chip asked, then resends.
    chip.queueFault({SmtChip::Fault::Kind::Wait, 0x01F4});
    transact({0x32, 0x80, 0x20});
    // The fault's 0x01F4 is 500 ms, so one receive must have used that time-out; by the last
    // receive the client is back at 250.
    EXPECT_EQ(messenger.receiveTimeouts.back(), 250);
    EXPECT_NE(std::find(messenger.receiveTimeouts.begin(), messenger.receiveTimeouts.end(), 500),
              messenger.receiveTimeouts.end());
    // The restart hits the open request, the first message of the transaction. The read still
    // returns 0x02, the value stored at register 0x20 above, and no transaction is left behind.
    chip.queueFault({SmtChip::Fault::Kind::Restart, 20});
    EXPECT_EQ(transact({0x33, 0x80, 1}), (Bytes{0x00, 0x02}));
    EXPECT_EQ(chip.openTransactions(), 0u);
}

TEST_F(SmtChipTest, FaultsAndRefusalsReachTheHostAsItsErrors)
{
    struct Case {
        const char* what;
        uint16_t port;
        SmtChip::Fault fault;
        bool injected;
        HRESULT code;
    };
    // Ports 9 and 7 are refused by the chip itself, the other cases by a queued fault. The
    // disabled port and injected error 6 must give the same host code, since the chip reports a
    // disabled port as 6.
    const Case cases[] = {
        {"unknown port", 9, {}, false, static_cast<HRESULT>(0x80045692)},
        {"disabled port", 7, {}, false, static_cast<HRESULT>(0x80045691)},
        {"error 1", 8, {SmtChip::Fault::Kind::Error, 1}, true, static_cast<HRESULT>(0x80045696)},
        {"error 2", 8, {SmtChip::Fault::Kind::Error, 2}, true, static_cast<HRESULT>(0x80045695)},
        {"error 3", 8, {SmtChip::Fault::Kind::Error, 3}, true, static_cast<HRESULT>(0x80045694)},
        {"error 6", 8, {SmtChip::Fault::Kind::Error, 6}, true, static_cast<HRESULT>(0x80045691)},
        {"wrong kind", 8, {SmtChip::Fault::Kind::WrongKind, 0}, true, static_cast<HRESULT>(0x80045698)},
    };
    chip.setPortEnabled(7, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fault meets the open request, so no transaction is ever created for these cases.
        if (c.injected)
            chip.queueFault(c.fault);
        EXPECT_EQ(failureOf({0x33, 0x80, 1}, c.port), c.code);
        EXPECT_EQ(chip.openTransactions(), 0u);
    }
    // Messages the chip cannot take.
    EXPECT_EQ(chip.message({0xFE, 0x00, 0x33, 0x01}), (Bytes{0xFE, 0x01, 0x05, 0x01}));   // no such handle
    // A wrong lead byte gives error 3, corrupt, even though the rest would be an open request.
    EXPECT_EQ(chip.message({0xFD, 0x01, 0x00}), (Bytes{0xFE, 0x01, 0x05, 0x03}));
    // Flags 0x03 are control plus toggle, and the error reply repeats them. Handle 9 was never
    // opened, hence error 1.
    EXPECT_EQ(chip.message({0xFE, 0x03, 0x02, 0x09}), (Bytes{0xFE, 0x03, 0x05, 0x01}));
    chip.setMaxTransactions(1);
    EXPECT_EQ(chip.message({0xFE, 0x01, 0x00, 0x00, 0x08})[2], 0x01);
    // The toggle differs from the open before it; identical bytes would count as a resend and get
    // the first answer again. With the only slot taken, the reply is error 4.
    EXPECT_EQ(chip.message({0xFE, 0x03, 0x00, 0x00, 0x08}), (Bytes{0xFE, 0x03, 0x05, 0x04}));
}

TEST_F(SmtChipTest, RoutedRequestsReachTheChipBehindTheRoute)
{
    chip.addRoute(1);
    // Route, port 8, length, an SMT data message: the chip behind runs its payload.
    EXPECT_EQ(transact({0x41, 1, 0x00, 0x08, 7, 0xFE, 0x02, 0x00, 0x32, 0x80, 0x30, 0x44}), Bytes{0x00});
    EXPECT_EQ(registers->get(0x30, 1), Bytes{0x44});
    EXPECT_EQ(transact({0x41, 2, 0x00, 0x08, 5, 0xFE, 0x02, 0x00}), Bytes{0x01}) << "no chip behind route 2";
    EXPECT_EQ(transact({0x41, 1, 0x00, 0x09, 5, 0xFE, 0x02, 0x00}), Bytes{0x01}) << "no port 9 behind";
    EXPECT_EQ(transact({0x41, 1, 0x00, 0x08, 5, 0xFD, 0x02, 0x00}), Bytes{0x02}) << "no data message";

    // Seeded random routed requests are each answered, or refused cleanly.
    std::mt19937 random(41);
    for (int round = 0; round < 300; ++round) {
        Bytes request{0x41, static_cast<uint8_t>(random() % 3)};
        const size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i)
            request.push_back(static_cast<uint8_t>(random()));
        if (request.size() > 5 && random() % 2)
            request[5] = 0xFE;
        if (request.size() > 3 && random() % 2)
            request[2] = 0, request[3] = 8;
        try {
            transact(request);
        } catch (const kcl::Exception&) {
        }
    }
    EXPECT_EQ(chip.openTransactions(), 0u);
}

} // namespace

// Feeds the chip 3000 messages of 0 to 11 bytes from a fixed seed, so a failure can be repeated.
// Purely random bytes would seldom get past the first checks, so the steps below steer part of
// them further in.
TEST(SmtChipMessages, RandomMessagesAreAnsweredWithAFrame)
{
    I2cBus bus;
    bus.attach(0x40, std::make_shared<RegisterFile>());
    SmtChip chip(bus);
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        Bytes message(random() % 12);
        for (uint8_t& byte : message)
            byte = static_cast<uint8_t>(random());
        // Three in four non-empty messages get the right lead byte; the others mostly test the
        // refusal.
        if (!message.empty() && random() % 4)
            message[0] = 0xFE;
        if (message.size() > 1 && random() % 2)
            message[1] &= 0x07;
        // Values 0 to 3 cover open and close requests, two reply types the chip must refuse, and
        // low handles in data messages.
        if (message.size() > 2 && random() % 2)
            message[2] = static_cast<uint8_t>(random() % 4);
        // Half of the long enough open requests name port 8, so that transactions do get opened
        // and later data messages can find one.
        if (message.size() > 4 && message[2] == 0 && random() % 2)
            message[3] = 0, message[4] = 8;
        const Bytes answer = chip.message(message);
        // The shortest answer is a bare data message of lead, flags and handle. The assertion
        // stops the test before an empty answer is indexed.
        ASSERT_GE(answer.size(), 3u);
        EXPECT_EQ(answer[0], 0xFE);
    }
}
