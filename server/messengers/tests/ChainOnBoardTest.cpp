// The links over the parallel-port plug-in against the simulated board: the DDC2Bi chain
// (DDC2BI3 over DDCIn over the plug-in DDC object) to the board's DDC/CI chip with each fault
// the chip can be given, and I2C in and I2C out to a register file on the same bus.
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
