// The connection objects over the delivered plug-ins against the simulated board: a stream over
// the TCP plug-in to boardsim.exe, I2C and DDC over the parallel-port plug-in's bus.
#include "PluginHostTestSupport.h"
#include "RecordingListener.h"

#include "DDCFactoryImp.h"
#include "I2CFactoryImp.h"
#include "ServerTestSupport.h"
#include "StreamFactoryImp.h"

#include "boardsim/BoardSimProcess.h"
#include "dlportio_sim.h"

#include <chrono>
#include <thread>

using dumptest::RecordingListener;
using namespace hosttest;

namespace {

// Sends one command to the simulated board and returns the reply without its "ok " prefix: "ok 11
// 22 33" gives "11 22 33", a bare "ok" gives an empty string. A refused command is a non-fatal
// failure, so the test runs on.
std::string parallelBoard(const std::string& command)
{
    char reply[4096] = {};
    BoardSim_Control(command.c_str(), reply, sizeof reply);
    const std::string text = reply;
    EXPECT_EQ(text.rfind("ok", 0), 0u) << command << " -> " << text;
    return text.size() > 3 ? text.substr(3) : std::string();
}

class SimulatorTest : public HostTest {
protected:
    // Joins the connection object to a new transaction. The tests pass the returned pointer to
    // each transfer on that object.
    ATL::CComPtr<IKV_Transaction> joined(IUnknown* object)
    {
        ATL::CComPtr<IKV_Transaction> transaction = FakeTransaction::create(3);
        EXPECT_EQ(ATL::CComQIPtr<IKV_Resource>(object)->JoinTransaction(transaction), S_OK);
        return transaction;
    }
};

TEST_F(SimulatorTest, StreamOverTcpToTheSimulator)
{
    // Declared first and so destroyed last: the simulator process outlives the factory and the
    // stream connected to it.
    boardsim::BoardSimProcess board;
    ASSERT_TRUE(load({servertest::besideTestProgram(L"Ethernet.ckvp")}));
    ASSERT_EQ(CKavrel::PluginProxy::getPluginName(0), L"TCP_PLUGIN");
    const ATL::CComPtr<IUnknown> factory = createFactory<CKavrel::StreamFactoryImp>(0);
    const ATL::CComPtr<IKV_DumpListener> listener = RecordingListener::create();
    // The listener is added before the stream exists, so that no transfer can go unheard.
    ASSERT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(factory)->AddDumpListener(listener), S_OK);
    ATL::CComPtr<IKV_Stream> stream;
    ASSERT_EQ(ATL::CComQIPtr<IKV_StreamFactory>(factory)->Create(
                  settings(L"address=127.0.0.1 port=" + std::to_wstring(board.dataPort())), &stream),
              S_OK)
        << std::string(lastErrorText().begin(), lastErrorText().end());
    // Waits until the simulator itself reports the link. Running out of the 5 seconds is no
    // failure here; the transfers below then decide.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (board.query("pipe connected") != "1" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Echo has to be on before the write, since the read below expects the same five bytes back.
    board.query("pipe echo on");
    const ATL::CComPtr<IKV_Transaction> transaction = joined(stream);
    const Array sent(byteArray({0x04, 0x30, 0x10, 0xBC, 0x55}));
    ASSERT_EQ(stream->Write(transaction, 1000, sent.get()), S_OK);
    SAFEARRAY* echoed = nullptr;
    ASSERT_EQ(stream->Read(transaction, 2000, 5, &echoed), S_OK);
    EXPECT_EQ(bytesOf(Array(echoed).get()), (std::vector<unsigned char>{0x04, 0x30, 0x10, 0xBC, 0x55}));
    // The dump shows both directions of the link, in their order.
    const std::vector<dumptest::Heard> heard = RecordingListener::of(listener).waitFor(2);
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(heard.size(), 2u);
    // The echo makes the bytes of both entries equal, so only the direction tells them apart: 2
    // for the write, 1 for the read.
    EXPECT_EQ(heard[0].direction, 2);
    EXPECT_EQ(heard[0].bytes, (std::vector<unsigned char>{0x04, 0x30, 0x10, 0xBC, 0x55}));
    EXPECT_EQ(heard[1].direction, 1);
    EXPECT_EQ(heard[1].bytes, (std::vector<unsigned char>{0x04, 0x30, 0x10, 0xBC, 0x55}));
    EXPECT_EQ(ATL::CComQIPtr<IKV_DumpDispatcher>(factory)->RemoveDumpListener(listener), S_OK);
}

TEST_F(SimulatorTest, I2CAndDDCOverTheParallelPort)
{
    parallelBoard("reset");
    // All four port addresses are emptied first, so the board answers at 378 alone.
    for (const char* base : {"378", "278", "3bc", "2bc"})
        parallelBoard(std::string("port ") + base + " absent");
    parallelBoard("port 378 board");
    // The simulator takes 7-bit addresses, the connection settings 8-bit ones: 40 here is 0x80
    // there (0x40 << 1), and 37 is 0x6e.
    parallelBoard("i2c add registers 40");
    parallelBoard("i2c add ddc 37");
    ASSERT_TRUE(load({servertest::besideTestProgram(L"ParPort.ckvp")}));
    ASSERT_EQ(CKavrel::PluginProxy::getPluginName(0), L"PARALLEL_I2C_PLUGIN");

    const ATL::CComPtr<IUnknown> i2cFactory = createFactory<CKavrel::I2CFactoryImp>(1);
    ATL::CComPtr<IKV_I2C> i2c;
    ASSERT_EQ(ATL::CComQIPtr<IKV_I2CFactory>(i2cFactory)->Create(settings(L"I2CAddress=0x80 Frequency=400000"), &i2c),
              S_OK)
        << std::string(lastErrorText().begin(), lastErrorText().end());
    const ATL::CComPtr<IKV_Transaction> transaction = joined(i2c);
    // The first byte is the register to start at; the other three land in registers 0x10 to 0x12.
    const Array write(byteArray({0x10, 0x11, 0x22, 0x33}));
    ASSERT_EQ(i2c->Write(transaction, write.get()), S_OK);
    EXPECT_EQ(parallelBoard("i2c get 40 10 3"), "11 22 33");
    parallelBoard("i2c set 40 20 a5 5a");
    // Writing 0x20 alone sets the register pointer, so the two bytes read come from 0x20 and 0x21.
    const Array pointer(byteArray({0x20}));
    SAFEARRAY* read = nullptr;
    ASSERT_EQ(i2c->WriteThenRead(transaction, pointer.get(), 2, &read), S_OK);
    EXPECT_EQ(bytesOf(Array(read).get()), (std::vector<unsigned char>{0xa5, 0x5a}));
    long address = 0;
    EXPECT_EQ(i2c->Address(&address), S_OK);
    // The address comes back in the 8-bit form of the settings, not as the 0x40 seen on the bus.
    EXPECT_EQ(address, 0x80);
    i2c.Release();

    const ATL::CComPtr<IUnknown> ddcFactory = createFactory<CKavrel::DDCFactoryImp>(0);
    ATL::CComPtr<IKV_DDC> ddc;
    ASSERT_EQ(ATL::CComQIPtr<IKV_DDCFactory>(ddcFactory)->Create(settings(L"I2CAddress=0x6e"), &ddc), S_OK)
        << std::string(lastErrorText().begin(), lastErrorText().end());
    const ATL::CComPtr<IKV_Transaction> ddcTransaction = joined(ddc);
    // The reply is dropped: this takes out the I2C traffic so far, so that the next log holds the
    // send alone.
    parallelBoard("i2c log");
    const Array message(byteArray({0x01, 0x10}));
    ASSERT_EQ(ddc->Send(ddcTransaction, message.get()), S_OK);
    // The payload 01 10 goes out framed: source 51, length 0x80 | 2 = 82, and the checksum 0x6e ^
    // 0x51 ^ 0x82 ^ 0x01 ^ 0x10 = 0xac.
    EXPECT_EQ(parallelBoard("i2c log"), "37w:51 82 01 10 ac:stop");
    // 0x50 ^ 0x6e ^ 0x82 ^ 0x01 ^ 0x02 = 0xbf
    parallelBoard("ddc reply 37 6e 82 01 02 bf");
    SAFEARRAY* reply = nullptr;
    ASSERT_EQ(ddc->Receive(ddcTransaction, &reply), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    // Only the payload is returned; the source 6e, the length byte 82 and the checksum bf are
    // taken off.
    EXPECT_EQ(bytesOf(Array(reply).get()), (std::vector<unsigned char>{0x01, 0x02}));
}

} // namespace
