// The second USB-to-I2C bridge plug-in, loaded as the server loads it, over UsbLink and the
// simulated board's bridge devices.
#include "PluginLibrary.h"
#include "SimulatedBoard.h"
#include "kvp/Identifiers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace bridge_test;
using kvp_test::Kvp;
using kvp_test::PluginLibrary;

namespace {

// Protocol indexes as AllocateConnection takes them; they follow the order in which the plug-in
// lists its protocols.
constexpr int ddc = 0;
constexpr int i2c = 1;

// Drives the plug-in through its exported calls while boardData scripts the simulated board and
// reads back what reached it. Each test adds its bridges before initialize, because that call
// builds the device list.
class I2cBridge2 : public testing::Test {
protected:
    // A fresh library per test; with it goes UsbLink and, with the last process that maps it,
    // the device table.
    void SetUp() override
    {
        boardData("usb clear");
        resetBoard();
        m_library = std::make_unique<PluginLibrary>(L"I2cBridge2Sim.ckvp");
        m_kvp = std::make_unique<Kvp>(*m_library);
    }
    void TearDown() override
    {
        // Finalize needs the library still loaded, and m_kvp was built on *m_library, so the
        // library goes last.
        kvp().Finalize();
        m_kvp.reset();
        m_library.reset();
    }

    const Kvp& kvp() const { return *m_kvp; }

    std::vector<std::wstring> deviceNames() const
    {
        // Stays zero if the count call fails, so the loop then asks for no names.
        int count = 0;
        EXPECT_EQ(0, kvp().GetNumberOfDevices(&count));
        std::vector<std::wstring> names;
        for (int device = 0; device < count; ++device)
            names.push_back(kvp().deviceName(device));
        return names;
    }
    // A connected connection on the device with the given 8-bit address; the commands of the
    // connect are cleared.
    int open(int device, int protocol, const wchar_t* address, const char* serial)
    {
        int handle = -1;
        EXPECT_EQ(0, kvp().AllocateConnection(device, protocol, &handle));
        EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", address));
        EXPECT_EQ(0, kvp().Connect(handle));
        commands(serial);
        return handle;
    }
    // Reading also empties the record, so each call returns only the commands sent since the
    // previous one.
    static std::string commands(const char* serial)
    {
        return boardData(std::string("usb commands ") + serial);
    }

private:
    std::unique_ptr<PluginLibrary> m_library;
    std::unique_ptr<Kvp> m_kvp;
};

} // namespace

// Initialises twice, first with an empty bus and then with three ready bridges; the Finalize
// between them lets the second run build a new list.
TEST_F(I2cBridge2, ReadyBridgesBecomeDevicesInIdOrder)
{
    std::wstring name;
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"VRX_USB_I2C_PLUGIN", name);
    // No bridge: no device, and still initialised.
    EXPECT_TRUE(deviceNames().empty());
    EXPECT_EQ(0, kvp().Finalize());

    for (const char* serial : {"A", "B", "C"})
        boardData(std::string("usb add ") + serial + " ready");
    ASSERT_EQ(0, kvp().initialize());
    EXPECT_EQ(0, kvp().RefreshDeviceList());
    EXPECT_EQ((std::vector<std::wstring>{L"USB", L"USB_I2C_1", L"USB_I2C_2"}), deviceNames());
    EXPECT_EQ(kvp::bus_type::i2c, kvp().busType(2));
    EXPECT_EQ(L"i2c", kvp().protocolName(1, i2c));
    EXPECT_EQ(kvp::protocol_type::ddc, kvp().protocolType(1, ddc));
    int protocols = 0;
    EXPECT_EQ(0, kvp().GetNumberOfProtocols(2, &protocols));
    EXPECT_EQ(2, protocols);
    // Devices are numbered 0 to 2 here, so 3 is the first index out of range.
    EXPECT_EQ(13, kvp().GetNumberOfProtocols(3, &protocols));

    EXPECT_EQ(L"Failed to connect", kvp().errorText(1005));
    EXPECT_EQ(L"Unknown error code", kvp().errorText(16));
    EXPECT_EQ(L"USB driver initialization error", kvp().errorText(1001));
}

TEST_F(I2cBridge2, TheRefreshWaitsForABridgeLoadingItsFirmware)
{
    // Back on the bus three listings after its download.
    boardData("usb add L unconfigured 3");
    ASSERT_EQ(0, kvp().initialize());
    EXPECT_EQ((std::vector<std::wstring>{L"USB"}), deviceNames());
    // A non-empty control record shows that the plug-in itself reached the bridge while bringing
    // it up.
    EXPECT_NE("", boardData("usb controls L"));
}

// The lower time bound proves that the refresh did wait for N, the upper one that the wait ends. A
// is offered although N never returns.
TEST_F(I2cBridge2, TheRefreshGivesUpOnABridgeThatStaysInLoading)
{
    boardData("usb add A ready");
    boardData("usb add N unconfigured never");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kvp().initialize());
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ((std::vector<std::wstring>{L"USB"}), deviceNames());
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_LT(waited, std::chrono::seconds(60));
}

TEST_F(I2cBridge2, TransfersOnEveryProtocol)
{
    boardData("usb add A ready");
    ASSERT_EQ(0, kvp().initialize());
    // The property holds the 8-bit address; the bus log shows it shifted right by one, so 0x80
    // appears as 40 and, further down, 0x6E as 37.
    const int registers = open(0, i2c, L"0x80", "A");
    const Bytes write{0x20, 0x11, 0x22};
    EXPECT_EQ(0, kvp().I2CWrite(registers, write.data(), 3));
    EXPECT_EQ("00 09 00 00 81 80 83 20 11 22 c0", commands("A"));
    Bytes read(2);
    EXPECT_EQ(0, kvp().I2CWriteThenRead(registers, write.data(), 1, read.data(), 2));
    EXPECT_EQ((Bytes{0x11, 0x22}), read);
    // Seventy bytes do not fit one transfer: the log shows a read of 60 and one of 10, each ended
    // by a stop. The register pointer stands at 0x22 after the two bytes read from 0x20, and 0x22
    // + 60 = 0x5e is where the second part starts.
    Bytes block(70);
    EXPECT_EQ(0, kvp().I2CRead(registers, block.data(), 70));
    // Drops the commands of the three I2C transfers, so that the check after the DDC exchange sees
    // only its own.
    commands("A");
    EXPECT_EQ("40w:20 11 22:stop;40w:20:restart;40r:11 22:stop;40r:" + boardData("i2c get 40 22 60") +
                  ":stop;40r:" + boardData("i2c get 40 5e 10") + ":stop",
              boardData("i2c log"));

    const int display = open(0, ddc, L"0x6E", "A");
    const Bytes message{0x51, 0x81, 0xB1, 0x8F};
    EXPECT_EQ(0, kvp().DDCSend(display, message.data(), 4));
    // The two-byte body comes back as five bytes, since a DDC/CI reply also carries a source
    // address, a length and a checksum.
    boardData("ddc message 37 02 00");
    Bytes reply(64);
    int received = 0;
    EXPECT_EQ(0, kvp().DDCReceive(display, reply.data(), 64, &received));
    EXPECT_EQ(5, received);
    EXPECT_EQ("00 0a 00 00 81 6e 84 51 81 b1 8f c0;00 02 03 6f", commands("A"));

    EXPECT_EQ(13, kvp().DDCReceive(display, reply.data(), 61, &received));
    // The connection was allocated for ddc, so a plain I2C read on it is refused with 8, the
    // status an unknown protocol index also gives.
    EXPECT_EQ(8, kvp().I2CRead(display, block.data(), 4));
    EXPECT_EQ(2, kvp().StreamRead(display, block.data(), 4, &received, 10));
    EXPECT_EQ(0, kvp().Cancel());
}

// Two connections share device 0, so the test can tell the state of a connection from that of its
// device.
TEST_F(I2cBridge2, ConnectsCountPerDeviceAndRequeryTheSpeeds)
{
    boardData("usb add A ready");
    boardData("usb add B ready");
    ASSERT_EQ(0, kvp().initialize());
    int first = -1;
    int second = -1;
    int other = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &first));
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &second));
    ASSERT_EQ(0, kvp().AllocateConnection(1, i2c, &other));
    EXPECT_EQ(0, first);
    EXPECT_EQ(8, kvp().AllocateConnection(0, 2, &other));
    EXPECT_EQ(13, kvp().AllocateConnection(2, i2c, &other));

    const Bytes write{0x00};
    // An allocated connection cannot transfer before its own Connect; 11 is the status for that,
    // here and after the disconnects.
    EXPECT_EQ(11, kvp().I2CWrite(first, write.data(), 1));
    EXPECT_EQ(0, kvp().Connect(first));
    EXPECT_EQ("00 01 01;00 02 02 00", commands("A"));
    // A second connect on the open device reads the speeds again.
    ASSERT_EQ(0, kvp().SetProperty(second, 1, L"Frequency", L"400000"));
    // Against the first connect only the last byte differs: 00 for the default frequency, 01 for
    // the requested 400000.
    EXPECT_EQ(0, kvp().Connect(second));
    EXPECT_EQ("00 01 01;00 02 02 01", commands("A"));
    // Bridge B hears nothing, because both connects were on device 0.
    EXPECT_EQ("", commands("B"));

    // The device has to stay open here: the second connection still counts, and its write
    // succeeds.
    EXPECT_EQ(0, kvp().Disconnect(first));
    EXPECT_EQ(0, kvp().I2CWrite(second, write.data(), 1));
    EXPECT_EQ(0, kvp().Disconnect(second));
    EXPECT_EQ(11, kvp().I2CWrite(second, write.data(), 1));
}

// Walks one connection through the failures in turn, undoing each before the next so that every
// status has a single cause. The unplugged bridge comes last because it is not added again.
TEST_F(I2cBridge2, FailuresGiveTheirStatus)
{
    boardData("usb add A ready");
    ASSERT_EQ(0, kvp().initialize());
    int handle = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &handle));
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"0x80"));

    // A bridge without speeds: the first speed cannot be selected and the device stays closed.
    boardData("usb speeds A");
    EXPECT_EQ(26, kvp().Connect(handle));
    boardData("usb speeds A 100 400");
    // A frequency no speed comes close to: the connect fails and is not counted.
    ASSERT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", L"10"));
    EXPECT_EQ(25, kvp().Connect(handle));
    const Bytes write{0x00};
    // Status 11 confirms that the failed connect left the connection unconnected.
    EXPECT_EQ(11, kvp().I2CWrite(handle, write.data(), 1));
    ASSERT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", L"100000"));
    ASSERT_EQ(0, kvp().Connect(handle));

    // The bus address is the 7-bit form of 0x80. Refusing the very first byte is enough to fail
    // the one-byte write.
    boardData("i2c nack 40 byte 0");
    EXPECT_EQ(19, kvp().I2CWrite(handle, write.data(), 1));
    boardData("i2c nack 40 off");
    boardData("usb silent A on");
    Bytes read(4);
    EXPECT_EQ(18, kvp().I2CRead(handle, read.data(), 4));
    boardData("usb silent A off");

    // The bridge unplugged mid-session.
    boardData("usb remove A");
    EXPECT_EQ(16, kvp().I2CWrite(handle, write.data(), 1));

    EXPECT_EQ(0, kvp().Finalize());
    // After Finalize the handle is refused for transfers and connects with 10, while its property
    // count can still be read.
    EXPECT_EQ(10, kvp().I2CWrite(handle, write.data(), 1));
    EXPECT_EQ(10, kvp().Connect(handle));
    int count = 0;
    EXPECT_EQ(0, kvp().GetPropertyCount(handle, &count));
}

TEST(I2cBridge2File, InitializesWithoutBridgesUnderWine)
{
    // The delivered file, over UsbLink with SetupAPI and WinUSB: Wine lists no bridge.
    PluginLibrary library(L"I2cBridge2.ckvp");
    for (const char* name : {"KVP_Initialize", "KVP_I2CWriteThenRead", "KVP_DDCReceive", "KVP_StreamRead"})
        EXPECT_TRUE(library.exports(name)) << name;
    EXPECT_FALSE(library.exports("KVP_SetStdErrLogger"));
    const Kvp kvp(library);
    std::wstring name;
    ASSERT_EQ(0, kvp.initialize(&name));
    EXPECT_EQ(L"VRX_USB_I2C_PLUGIN", name);
    // Starts at -1 so that the zero checked below must have been written by the call.
    int devices = -1;
    EXPECT_EQ(0, kvp.GetNumberOfDevices(&devices));
    EXPECT_EQ(0, devices);
    EXPECT_EQ(0, kvp.Finalize());
}
