// The links over the parallel-port plug-in against the simulated board: the DDC2Bi chain
// (DDC2BI3 over DDCIn over the plug-in DDC object) to the board's DDC/CI chip with each fault
// the chip can be given; DDC out forward over that chain as the user messenger, through the
// chip's SMT side to a display behind it; I2C in and I2C out to a register file on the bus.
#include "BoardChip.h"
#include "ChainFakes.h"
#include "MessengerCreationStrings.h"
#include "PluginHostTestSupport.h"

#include "DDCFactoryImp.h"
#include "I2CFactoryImp.h"
#include "ServerTestSupport.h"
#include "features/ElectronicComponentImp.h"

#include "dlportio_sim.h"

#include <chrono>

namespace {

using chaintest::Array;
using chaintest::board;
using chaintest::BoardChip;
using chaintest::narrow;
using chaintest::byteArray;
using chaintest::bytesOf;

class ChainOnBoardTest : public hosttest::HostTest {
protected:
    ChainOnBoardTest()
    {
        CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
        board("reset");
        for (const char* base : {"378", "278", "3bc", "2bc"})
            board(std::string("port ") + base + " absent");
        board("port 378 board");
        board("chip add 37");
        board("i2c add registers 40");
        EXPECT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
    }
    ~ChainOnBoardTest() override { CKavrel::setProgramCreationStrings({}); }

    ATL::CComPtr<IKV_Transaction> joined(IUnknown* link)
    {
        ATL::CComPtr<IKV_Transaction> transaction = hosttest::FakeTransaction::create(++m_transactions);
        EXPECT_EQ(IKV_ResourcePtr(link)->JoinTransaction(transaction), S_OK) << narrow(chaintest::lastErrorText());
        return transaction;
    }

    long m_transactions = 10;
};

// One request through the chain; the reply's bytes, or the failure's code.
struct Exchange {
    HRESULT hr = S_OK;
    std::vector<unsigned char> reply;
    double ms = 0;
};

Exchange exchange(IKV_Messenger* messenger, IKV_Transaction* transaction, const std::vector<unsigned char>& request,
                  long timeout = 400)
{
    Exchange result;
    const auto start = std::chrono::steady_clock::now();
    const Array message(byteArray(request));
    result.hr = messenger->SendMessage(transaction, timeout, message.get());
    if (SUCCEEDED(result.hr)) {
        SAFEARRAY* reply = nullptr;
        result.hr = messenger->ReceiveMessage(transaction, timeout, &reply);
        if (SUCCEEDED(result.hr))
            result.reply = bytesOf(Array(reply).get());
    }
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// "DDCIn" on the chip's connector and "DDC2BI3" over it as the chip's user messenger.
void addUserDdc2Bi(BoardChip& chip)
{
    chip.add(L"DDCIn", L"ddcin", {{L"PhysicalConnector", L"conn"}});
    chip.add(L"DDC2BI3", L"ddc2bi", {{L"Dependency", L"ddcin"}, {L"DDC2BI3PollingTime", L"5"},
                                      {L"FeatureType", L"Messenger"}, {L"User", L"true"}});
}

// A port 8 request through an SMT feature; the response, empty after a failure.
std::vector<unsigned char> smtSend(IKV_SMT* smt, IKV_Transaction* transaction, const std::vector<unsigned char>& request)
{
    const Array array(byteArray(request));
    SAFEARRAY* response = nullptr;
    EXPECT_EQ(smt->Send(transaction, 8, array.get(), &response), S_OK) << narrow(chaintest::lastErrorText());
    return response ? bytesOf(Array(response).get()) : std::vector<unsigned char>{};
}

TEST_F(ChainOnBoardTest, DDC2BiChainReachesTheChipThroughEachFault)
{
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
    BoardChip chip(factory, L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ");
    chip.add(L"DDCIn", L"ddcin", {{L"PhysicalConnector", L"conn"}});
    const IKV_MessengerPtr messenger = chip.add(L"DDC2BI3", L"ddc2bi", {{L"Dependency", L"ddcin"}, {L"DDC2BI3PollingTime", L"5"}});
    const auto transaction = joined(messenger);

    board("chip set 37 10 5a");
    board("chip id 37 SIM1");
    const std::vector<unsigned char> readRequest{0x46, 1, 0x10, 1};
    Exchange plain = exchange(messenger, transaction, readRequest);
    ASSERT_EQ(plain.hr, S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(plain.reply, (std::vector<unsigned char>{0x46, 0x5a}));
    EXPECT_EQ(exchange(messenger, transaction, {0x30, 0}).reply, (std::vector<unsigned char>{0x30, 'S', 'I', 'M', '1'}));
    ASSERT_EQ(exchange(messenger, transaction, {0x47, 1, 0x11, 2, 0xBE, 0xEF}).reply, std::vector<unsigned char>{0x0C});
    EXPECT_EQ(board("chip get 37 11 2"), "be ef");

    // Busy and late answers are polled for; the answer arrives.
    board("chip busy 37 40");
    Exchange busy = exchange(messenger, transaction, readRequest);
    EXPECT_EQ(busy.hr, S_OK);
    EXPECT_GE(busy.ms, 35.0);
    board("chip busy 37 0");
    board("chip fault 37 late 1 80");
    Exchange late = exchange(messenger, transaction, readRequest);
    EXPECT_EQ(late.hr, S_OK);
    EXPECT_EQ(late.reply, plain.reply);
    EXPECT_GE(late.ms, 75.0);

    // A null reply leaves nothing to poll for but null messages: the time-out.
    board("chip fault 37 null 1");
    Exchange nothing = exchange(messenger, transaction, readRequest, 150);
    EXPECT_EQ(nothing.hr, static_cast<HRESULT>(0x800455F0));
    EXPECT_EQ(chaintest::lastErrorText(), L"Current operation has failed due to time out.");

    // Broken reply frames fail the receive as invalid messages; no answer fails the bus read.
    for (const char* fault : {"checksum", "length", "none"}) {
        SCOPED_TRACE(fault);
        board(std::string("chip fault 37 ") + fault + " 1");
        const Exchange broken = exchange(messenger, transaction, readRequest);
        EXPECT_TRUE(FAILED(broken.hr));
        if (std::string(fault) != "none") {
            EXPECT_EQ(chaintest::lastErrorText(), L"[DDC2BI] Invalid message.");
        }
        // The chip answers the next request again.
        EXPECT_EQ(exchange(messenger, transaction, readRequest).reply, plain.reply);
    }
    EXPECT_EQ(board("chip stats 37"), "answered=12 rejected=0");
}

TEST_F(ChainOnBoardTest, DDCOutForwardReachesTheDisplayBehindTheChipBySmt)
{
    board("chip smt 37");
    board("display add ddc 37");
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
    BoardChip chip(factory, L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ");
    addUserDdc2Bi(chip);
    const IKV_MessengerPtr forward = chip.add(L"DDCOutForward", L"forward", {});
    const auto transaction = hosttest::FakeTransaction::create(++m_transactions);

    // A VCP request to the display: its host frame arrives on the bus behind the chip.
    const std::vector<unsigned char> request{0x01, 0x10};
    const Array message(byteArray(request));
    ASSERT_EQ(forward->SendMessage(transaction, 0, message.get()), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(board("display log"), "37w:51 82 01 10 ac:stop");
    EXPECT_EQ(board("chip smt-open 37"), "0");

    // The display's reply frame comes back from its source byte on.
    const std::vector<unsigned char> vcpReply{0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32};
    board("display message 37 02 00 10 00 00 64 00 32");
    SAFEARRAY* received = nullptr;
    ASSERT_EQ(forward->ReceiveMessage(transaction, 0, &received), S_OK) << narrow(chaintest::lastErrorText());
    std::vector<unsigned char> frame{0x6E, 0x88};
    frame.insert(frame.end(), vcpReply.begin(), vcpReply.end());
    unsigned char checksum = 0x50;
    for (unsigned char byte : frame)
        checksum ^= byte;
    frame.push_back(checksum);
    EXPECT_EQ(bytesOf(Array(received).get()), frame);

    // The chip's wait is waited out; its errors reach the caller; every transaction is closed.
    board("chip smt-fault 37 wait 30");
    EXPECT_EQ(forward->SendMessage(transaction, 0, message.get()), S_OK) << narrow(chaintest::lastErrorText());
    board("chip smt-fault 37 error 6");
    EXPECT_EQ(forward->SendMessage(transaction, 0, message.get()), static_cast<HRESULT>(0x80045691));
    EXPECT_EQ(chaintest::lastErrorText(), L"SMT port is disabled");
    board("chip smt-fault 37 wrong");
    EXPECT_EQ(forward->SendMessage(transaction, 0, message.get()), static_cast<HRESULT>(0x80045698));
    EXPECT_EQ(board("chip smt-open 37"), "0");
    const std::string log = board("display log");
    EXPECT_EQ(log.rfind("37r:6e 88 02 00 10 00 00 64 00 32 ", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.find(';')), ";37w:51 82 01 10 ac:stop") << "refused before the bus";
}

TEST_F(ChainOnBoardTest, SmtRequestsReachARegisterFileBehindTheChip)
{
    board("chip smt 37");
    board("display add registers 50");
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
    BoardChip chip(factory, L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ");
    addUserDdc2Bi(chip);
    const IKV_SMTPtr smt = chip.add(L"SmtInUsingMessenger", L"smt", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"In"}});
    const auto transaction = joined(smt);

    auto send = [&](const std::vector<unsigned char>& request) { return smtSend(smt, transaction, request); };
    EXPECT_EQ(send({0x32, 0xA0, 0x10, 0x11, 0x22}), std::vector<unsigned char>{0x00});
    EXPECT_EQ(board("display log"), "50w:10 11 22:stop");
    send({0x32, 0xA0, 0x10});
    EXPECT_EQ(send({0x33, 0xA0, 2}), (std::vector<unsigned char>{0x00, 0x11, 0x22}));
    // A request longer than one DDC2Bi message travels in parts both ways.
    std::vector<unsigned char> longWrite{0x32, 0xA0, 0x00};
    for (int i = 0; i < 150; ++i)
        longWrite.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(send(longWrite), std::vector<unsigned char>{0x00});
    send({0x32, 0xA0, 0x00});
    const std::vector<unsigned char> read = send({0x33, 0xA0, 150});
    ASSERT_EQ(read.size(), 151u);
    EXPECT_EQ(read[150], 149);
    EXPECT_EQ(board("chip smt-open 37"), "0");
}

TEST_F(ChainOnBoardTest, SmtReachesAChipBehindARouteAcrossAConnector)
{
    board("chip smt 37");
    board("chip smt-route 37 1");
    board("display add registers 50");
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
    BoardChip front(factory, L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ");
    addUserDdc2Bi(front);
    front.add(L"SmtInUsingMessenger", L"smt-in", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"In"}});
    const IKV_ElectronicComponentFeaturePtr out =
        front.add(L"SmtOutForward", L"smt-out", {{L"FeatureType", L"SMT"}, {L"ProtocolDirection", L"Out"}, {L"Route", L"1"}});
    // The chip behind shares a bus with the front chip's connector: its connector finds "smt-out".
    BoardChip behind(out, L"ProtocolDirection Out FeatureType SMT Connected true ");
    const IKV_SMTPtr smt = behind.add(L"SmtInPassThrough", L"smt-pass", {{L"PhysicalConnector", L"conn"}});
    const auto transaction = joined(smt);

    auto send = [&](const std::vector<unsigned char>& request) { return smtSend(smt, transaction, request); };
    EXPECT_EQ(send({0x32, 0xA0, 0x20, 0x5A}), std::vector<unsigned char>{0x00});
    EXPECT_EQ(board("display log"), "50w:20 5a:stop");
    send({0x32, 0xA0, 0x20});
    EXPECT_EQ(send({0x33, 0xA0, 1}), (std::vector<unsigned char>{0x00, 0x5A}));
    // No chip behind route 2: the front chip says so.
    chaintest::setProperty(out, L"Route", L"2");
    ASSERT_EQ(out->LoadFromProperties(), S_OK);
    EXPECT_EQ(send({0x33, 0xA0, 1}), std::vector<unsigned char>{0x01});
    EXPECT_EQ(board("display log"), "50w:20:stop;50r:5a:stop");
    EXPECT_EQ(board("chip smt-open 37"), "0");
}

TEST_F(ChainOnBoardTest, SerialOneForwardReachesTheSerialPartnerBehindTheChipBy36)
{
    board("chip smt 37");
    board("chip smt-serial 37");
    board("chip set 37 10 5a 5b");
    board("chip id 37 SIM1");
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::DDCFactoryImp>(0);
    BoardChip chip(factory, L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ");
    addUserDdc2Bi(chip);
    const IKV_MessengerPtr forward = chip.add(L"SerialOneForward", L"forward", {{L"PhysicalConnector", L"conn"}});
    const auto transaction = joined(forward);
    board("chip log 37 clear");

    // 0x36, 1000 ms / 10, the frame's length, the payload and the checksum over all but 0x36 reach
    // port 8 inside one SMT data message; the partner's serial-one frame comes back unframed.
    const Exchange read = exchange(forward, transaction, {0x46, 0x01, 0x10, 0x02}, 1000);
    ASSERT_EQ(read.hr, S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(read.reply, (std::vector<unsigned char>{0x46, 0x5A, 0x5B}));
    const std::string log = board("chip log 37");
    EXPECT_NE(log.find("36 64 06 46 01 10 02 3d"), std::string::npos) << log;
    EXPECT_NE(log.find("; 46 01 10 02"), std::string::npos) << log;
    EXPECT_EQ(exchange(forward, transaction, {0x30, 0x00}, 500).reply,
              (std::vector<unsigned char>{0x30, 'S', 'I', 'M', '1'}));
    EXPECT_EQ(board("chip smt-open 37"), "0");
}

TEST_F(ChainOnBoardTest, I2CInAndOutReachTheRegisterFile)
{
    const ATL::CComPtr<IUnknown> factory = hosttest::createFactory<CKavrel::I2CFactoryImp>(1);
    BoardChip chip(factory, L"FeatureType I2COut protocol_UID {CD6E7074-BD96-4f54-910F-503DB2CE336D} ");
    const IKV_I2CPtr in = chip.add(L"I2CIn", L"in", {{L"PhysicalConnector", L"conn"}, {L"I2CAddress", L"0x80"},
                                                      {L"Frequency", L"100000"}});
    const IKV_I2COutPtr out = chip.add(L"I2COut", L"out", {{L"PhysicalConnector", L"conn"}});

    const auto inTransaction = joined(in);
    const Array write(byteArray({0x10, 0x11, 0x22, 0x33}));
    ASSERT_EQ(in->Write(inTransaction, write.get()), S_OK) << narrow(chaintest::lastErrorText());
    EXPECT_EQ(board("i2c get 40 10 3"), "11 22 33");
    board("i2c set 40 20 a5 5a");
    const Array pointer(byteArray({0x20}));
    SAFEARRAY* read = nullptr;
    ASSERT_EQ(in->WriteThenRead(inTransaction, pointer.get(), 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xa5, 0x5a}));

    const auto outTransaction = joined(out);
    ASSERT_EQ(out->Write(outTransaction, 0x80, 100000, write.get()), S_OK) << narrow(chaintest::lastErrorText());
    ASSERT_EQ(out->WriteThenRead(outTransaction, 0x80, 100000, pointer.get(), 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xa5, 0x5a}));
    // Another address: no slave acknowledges it.
    EXPECT_TRUE(FAILED(out->Write(outTransaction, 0x82, 100000, write.get())));
}

} // namespace
