// The first USB-to-I2C bridge plug-in, loaded as the server loads it, over the simulated
// board's EZ-USB driver device and its bridge on the board's I2C bus.
#include "PluginLibrary.h"
#include "SimulatedBoard.h"
#include "kvp/Identifiers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bridge_test;
using kvp_test::Kvp;
using kvp_test::PluginLibrary;

namespace {

// Protocol indexes of the device, in the order the plug-in lists them; a transfer call of the
// other kind answers 8.
constexpr int ddc = 0;
constexpr int i2c = 1;

// Runs each test against a newly loaded plug-in and a board put into a known state. The board is
// steered by text commands through boardData, beside the plug-in's own calls, so a test can change
// the hardware between two calls and then look at the traffic that resulted.
class I2cBridge : public testing::Test {
protected:
    // A fresh library per test: the connection table lives as long as the library.
    void SetUp() override
    {
        resetBoard();
        // Four pipes put the read pipe two above the write pipe, and the two speeds are 100 kHz at
        // index 0 and 400 kHz at index 1. Tests below rely on these values.
        for (const char* command : {"ezusb present", "ezusb pipes 4", "ezusb freepipe on",
                                    "ezusb silent off", "ezusb speeds 100 400"})
            boardData(command);
        m_library = std::make_unique<PluginLibrary>(L"I2cBridgeSim.ckvp");
        m_kvp = std::make_unique<Kvp>(*m_library);
    }
    void TearDown() override
    {
        // The plug-in is finalized while its library is still loaded, and the Kvp wrapper goes
        // before the library it was built on.
        kvp().Finalize();
        m_kvp.reset();
        m_library.reset();
        boardData("ezusb absent");
    }

    const Kvp& kvp() const { return *m_kvp; }

    // Initialised, with the probe's traffic cleared.
    void initialize()
    {
        // ASSERT_EQ returns from this helper only, so the calling test still runs on after a
        // failure here.
        ASSERT_EQ(0, kvp().initialize());
        commands();
    }
    // A connected connection with the given 8-bit address.
    int open(int protocol, const wchar_t* address = L"0x80")
    {
        int handle = -1;
        // EXPECT is used because ASSERT needs a function returning void; after a failed allocation
        // the handle stays -1 and the later calls fail too.
        EXPECT_EQ(0, kvp().AllocateConnection(0, protocol, &handle));
        EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", address));
        EXPECT_EQ(0, kvp().Connect(handle));
        // Reading the commands also discards them, so the test sees only the traffic of its own
        // transfers, not that of the connect.
        commands();
        return handle;
    }
    // The command buffers the bridge received since the last call.
    static std::string commands() { return boardData("ezusb commands"); }

private:
    std::unique_ptr<PluginLibrary> m_library;
    std::unique_ptr<Kvp> m_kvp;
};

} // namespace

TEST_F(I2cBridge, InitializeProbesTheBridge)
{
    boardData("ezusb absent");
    // The probe cannot open the driver, so no bridge is stored and the refresh after it answers
    // 10.
    EXPECT_EQ(1001, kvp().initialize());
    EXPECT_EQ(10, kvp().RefreshDeviceList());
    EXPECT_EQ(L"USB driver initialization error", kvp().errorText(1001));
    int devices = 0;
    // The device entry is added by the plug-in's constructor, so it is listed even though the
    // probe failed.
    EXPECT_EQ(0, kvp().GetNumberOfDevices(&devices));
    EXPECT_EQ(1, devices);

    boardData("ezusb present");
    std::wstring name;
    // The failed attempt left no bridge behind, so this call probes again, now with the board
    // present.
    EXPECT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"USB_I2C_PLUGIN", name);
    EXPECT_EQ(0, kvp().RefreshDeviceList());
    // The probe opened the bridge (speed query, first speed) and closed it again.
    EXPECT_EQ("00 01 01;00 02 02 00", commands());

    EXPECT_EQ(L"USB", kvp().deviceName(0));
    EXPECT_EQ(kvp::bus_type::i2c, kvp().busType(0));
    EXPECT_EQ(L"ddc", kvp().protocolName(0, ddc));
    EXPECT_EQ(kvp::protocol_type::i2c, kvp().protocolType(0, i2c));
    wchar_t text[64];
    // With one device, index 1 is the first one out of range.
    EXPECT_EQ(13, kvp().GetDeviceName(1, text, 64));
    EXPECT_EQ(0, kvp().Cancel());
    EXPECT_EQ(2, kvp().StreamWrite(0, nullptr, 0, 0));
}

TEST_F(I2cBridge, StatusTexts)
{
    // Covers the common statuses, the bridge's own from 18 to 26, and the numbers beside them: 15,
    // 16 and 1005 have no text of their own and fall back to the unknown one.
    const std::pair<int, const wchar_t*> texts[] = {
        {4, L"Invalid parameter"},
        {8, L"Invalid protocol"},
        {10, L"The plugin has not been initialized"},
        {15, L"Unknown error code"},
        {16, L"Unknown error code"},
        {18, L"Failed to perform usb read"},
        {19, L"Received NACK from the USB board"},
        {20, L"Failed to perform usb write"},
        {21, L"Failed to open usb port"},
        {22, L"Failed to get usb device pipe info"},
        {23, L"Failed to get a usb free pipe"},
        {24, L"Invalid pipe info"},
        {25, L"Failed to retrieve usb I2C speeds"},
        {26, L"Invalid USB I2C speed index"},
        {1004, L"Port not open"},
        {1005, L"Unknown error code"},
    };
    for (const auto& [status, text] : texts)
        EXPECT_EQ(text, kvp().errorText(status)) << status;
}

TEST_F(I2cBridge, ConnectionHandlesAndProperties)
{
    initialize();
    int first = -1;
    int second = -1;
    EXPECT_EQ(0, kvp().AllocateConnection(0, ddc, &first));
    EXPECT_EQ(0, kvp().AllocateConnection(0, i2c, &second));
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    // Protocol 2 is one past ddc and i2c and gives 8, while an unknown device gives 13.
    EXPECT_EQ(8, kvp().AllocateConnection(0, 2, &second));
    EXPECT_EQ(13, kvp().AllocateConnection(1, 0, &second));

    int count = 0;
    EXPECT_EQ(0, kvp().GetPropertyCount(first, &count));
    EXPECT_EQ(2, count);
    // The default address 110 is 0x6E in the 8-bit form, which the DDC test sets explicitly.
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"I2CAddress", L"110"}), kvp().property(first, 0));
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"Frequency", L"100000"}), kvp().property(first, 1));

    struct Case {
        int index;
        const wchar_t* name;
        const wchar_t* value;
        int status;
        const wchar_t* stored;
    };
    // The cases run in order on one connection, and stored is the value expected afterwards.
    // Hexadecimal input is accepted but read back in decimal, so 0x50 becomes 80, and a refused
    // value leaves the earlier one. Index and name have to match: I2CAddress at index 1 is
    // refused. Index 2 has no property, so there is nothing to read back.
    const Case cases[] = {
        {0, L"I2CAddress", L"0x50", 0, L"80"},
        {0, L"i2caddress", L"0x52", 13, L"80"},    // names are case-sensitive
        {0, L"I2CAddress", L"256", 13, L"80"},
        {0, L"I2CAddress", L"-1", 13, L"80"},
        {0, L"I2CAddress", L"", 13, L"80"},
        {1, L"Frequency", L"400000", 0, L"400000"},
        {1, L"I2CAddress", L"100", 13, L"400000"},
        {2, L"Frequency", L"100", 13, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, kvp().SetProperty(first, c.index, c.name, c.value)) << c.value;
        if (c.stored != nullptr) {
            EXPECT_EQ(c.stored, kvp().property(first, c.index).second) << c.value;
        }
    }

    // A released handle stays taken and answers 13, but for a second release.
    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    EXPECT_EQ(13, kvp().GetPropertyCount(first, &count));
    EXPECT_EQ(13, kvp().Connect(first));
    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    int third = -1;
    EXPECT_EQ(0, kvp().AllocateConnection(0, i2c, &third));
    // Handles 0 and 1 were given out before, so 2 shows that the two refused allocations used up
    // no handle and that the released 0 is not given again.
    EXPECT_EQ(2, third);
    EXPECT_EQ(13, kvp().GetPropertyCount(3, &count));
    EXPECT_EQ(13, kvp().GetPropertyCount(-1, &count));
}

TEST_F(I2cBridge, WritesAndReadsTheBoardsRegisters)
{
    initialize();
    const int handle = open(i2c);

    const Bytes write{0x10, 0xA5, 0x3C};
    EXPECT_EQ(0, kvp().I2CWrite(handle, write.data(), 3));
    // The board names the chip by its 7-bit address: 0x80 shifted right by one is 0x40.
    EXPECT_EQ("a5 3c", boardData("i2c get 40 10 2"));
    // The second byte counts those after it, here 9. No speed command comes first, because the
    // default 100000 Hz is the speed that opening already selected.
    EXPECT_EQ("00 09 00 00 81 80 83 10 a5 3c c0", commands());

    const Bytes pointer{0x10};
    Bytes read(2);
    EXPECT_EQ(0, kvp().I2CWriteThenRead(handle, pointer.data(), 1, read.data(), 2));
    EXPECT_EQ((Bytes{0xA5, 0x3C}), read);
    // Pointer write and read travel in one command, with the address sent as 0x80 for writing and
    // again as 0x81 for reading.
    EXPECT_EQ("00 0b 00 00 81 80 81 10 00 81 81 42 c0", commands());
    // Empties the bus log, so that the check below sees the block read alone.
    boardData("i2c log");

    // A read of 130 bytes goes in passes of 60, 60 and 10 bytes.
    Bytes block(130);
    EXPECT_EQ(0, kvp().I2CRead(handle, block.data(), 130));
    // The byte before c0 is 0x40 plus the length of the pass: 0x7c for 60 and 0x4a for 10.
    EXPECT_EQ("00 06 00 00 81 81 7c c0;00 06 00 00 81 81 7c c0;00 06 00 00 81 81 4a c0", commands());
    // The register pointer moved on from 0x12 by 130.
    EXPECT_EQ("40r:" + boardData("i2c get 40 12 60") + ":stop;40r:" +
                  boardData("i2c get 40 4e 60") + ":stop;40r:" + boardData("i2c get 40 8a 10") + ":stop",
              boardData("i2c log"));

    // A negative length reads nothing.
    EXPECT_EQ(0, kvp().I2CRead(handle, block.data(), -4));
    EXPECT_EQ("", commands());
}

TEST_F(I2cBridge, DdcMessagesAndReplies)
{
    initialize();
    const int handle = open(ddc, L"0x6E");
    const Bytes message{0x51, 0x82, 0x01, 0x10, 0xAC};
    EXPECT_EQ(0, kvp().DDCSend(handle, message.data(), 5));
    EXPECT_EQ("00 0b 00 00 81 6e 85 51 82 01 10 ac c0", commands());
    // The 8-bit address 0x6E appears on the bus as 0x37, and the message goes out with its
    // checksum as the caller supplied it.
    EXPECT_EQ("37w:51 82 01 10 ac:stop", boardData("i2c log"));

    boardData("ddc message 37 02 00 10");
    Bytes reply(64);
    int received = 0;
    EXPECT_EQ(0, kvp().DDCReceive(handle, reply.data(), 64, &received));
    // Two header bytes, three data bytes and the checksum make 6. The length byte 0x83 is 0x80
    // plus the 3 data bytes; the comparison below leaves the checksum out.
    EXPECT_EQ(6, received);
    EXPECT_EQ((Bytes{0x6E, 0x83, 0x02, 0x00, 0x10}), Bytes(reply.begin(), reply.begin() + 5));
    EXPECT_EQ("00 02 03 6f", commands());

    // A reply whose length byte does not fit its size: 15, with the count reported.
    // (The bridge reads at most 35 bytes.)
    boardData("ddc reply 37 6e bf 01");
    // The length byte 0xbf announces 63 data bytes, 66 with header and checksum, but only 35
    // arrive.
    EXPECT_EQ(15, kvp().DDCReceive(handle, reply.data(), 64, &received));
    EXPECT_EQ(35, received);
    EXPECT_EQ("00 02 03 6f", commands());

    // These calls are refused on their arguments or protocol alone, so the final check finds no
    // command sent: a buffer of 61 bytes, a null buffer, an I2C call on a ddc connection and an
    // empty message.
    EXPECT_EQ(13, kvp().DDCReceive(handle, reply.data(), 61, &received));
    EXPECT_EQ(13, kvp().DDCReceive(handle, nullptr, 64, &received));
    EXPECT_EQ(8, kvp().I2CWrite(handle, message.data(), 5));
    EXPECT_EQ(13, kvp().DDCSend(handle, message.data(), 0));
    EXPECT_EQ("", commands());
}

TEST_F(I2cBridge, FrequencyChangesSelectTheClosestSpeed)
{
    initialize();
    const int handle = open(i2c);
    ASSERT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", L"350000"));
    const Bytes write{0x00};
    EXPECT_EQ(0, kvp().I2CWrite(handle, write.data(), 1));
    // 350 kHz is 50 away from 400 and 250 away from 100, so index 1 is chosen. The property only
    // stores the number; the speed command goes out with the next transfer, ahead of the write.
    EXPECT_EQ("00 02 02 01;00 07 00 00 81 80 81 00 c0", commands());
    EXPECT_EQ("1", boardData("ezusb selected"));
    // No speed lies closer than 0 Hz to 20 kHz.
    ASSERT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", L"20000"));
    // 20 kHz is 20 away from 0 but 80 away from 100, so no speed is accepted. The property call
    // still succeeds; the transfer reports the failure and sends nothing.
    EXPECT_EQ(25, kvp().I2CWrite(handle, write.data(), 1));
    EXPECT_EQ("", commands());
}

TEST_F(I2cBridge, TheBridgeClosesWithTheLastConnection)
{
    initialize();
    const int first = open(i2c);
    int second = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &second));
    ASSERT_EQ(0, kvp().Connect(second));
    EXPECT_EQ("", commands());   // the second connect only counts
    const Bytes write{0x00};
    // The count falls from 2 to 1, so the bridge stays open for the second connection.
    EXPECT_EQ(0, kvp().Disconnect(first));
    EXPECT_EQ(0, kvp().I2CWrite(second, write.data(), 1));
    EXPECT_EQ(0, kvp().Disconnect(second));
    // The count has reached 0 and the bridge is closed, so a transfer answers 11 although the
    // handle itself is still allocated.
    EXPECT_EQ(11, kvp().I2CWrite(second, write.data(), 1));
    // Reconnecting opens it anew.
    EXPECT_EQ(0, kvp().Connect(second));
    EXPECT_EQ(0, kvp().I2CWrite(second, write.data(), 1));
}

TEST_F(I2cBridge, BoardFaultsGiveTheirStatus)
{
    initialize();
    const int handle = open(i2c);
    const Bytes write{0x00};
    Bytes read(4);

    boardData("i2c nack 40 address");
    // The refused address is reported by the bridge in its reply, so writing and reading both give
    // 19.
    EXPECT_EQ(19, kvp().I2CWrite(handle, write.data(), 1));
    EXPECT_EQ(19, kvp().I2CRead(handle, read.data(), 4));
    boardData("i2c nack 40 off");

    // A bridge that never answers: the read gives up.
    boardData("ezusb silent on");
    // The command itself is delivered here; it is the missing reply that gives the read status 18.
    EXPECT_EQ(18, kvp().I2CRead(handle, read.data(), 4));
    boardData("ezusb silent off");
    boardData("ezusb commands");

    // The device goes away mid-session.
    boardData("ezusb absent");
    // Without the device the command cannot be delivered, so the status is 20, the write failure,
    // rather than 18.
    EXPECT_EQ(20, kvp().I2CWrite(handle, write.data(), 1));
    boardData("ezusb present");
}

TEST_F(I2cBridge, OpenFailuresGiveTheirStatus)
{
    initialize();
    int handle = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &handle));
    const Bytes write{0x00};

    boardData("ezusb freepipe off");
    // The driver is open by now but no pipe was handed out, so the next connect asks for one
    // again.
    EXPECT_EQ(23, kvp().Connect(handle));
    boardData("ezusb freepipe on");
    boardData("ezusb pipes 3");
    // Three pipes cannot be split into write and read halves. The write pipe taken here is kept
    // for the next attempt.
    EXPECT_EQ(24, kvp().Connect(handle));
    EXPECT_EQ(11, kvp().I2CWrite(handle, write.data(), 1));
    // The next connect goes on where the failed one stopped.
    boardData("ezusb pipes 4");
    EXPECT_EQ(0, kvp().Connect(handle));
    EXPECT_EQ(0, kvp().I2CWrite(handle, write.data(), 1));
    // The failed connects were not counted, so this single disconnect brings the count to 0 and
    // closes the bridge. Only then does the next connect run the opening steps again.
    EXPECT_EQ(0, kvp().Disconnect(handle));

    // A failure in the speed steps closes the bridge again.
    boardData("ezusb silent on");
    // The speed query gets no reply, so opening fails with the read status even though driver and
    // pipes were obtained.
    EXPECT_EQ(18, kvp().Connect(handle));
    boardData("ezusb silent off");
    EXPECT_EQ(11, kvp().I2CWrite(handle, write.data(), 1));
    EXPECT_EQ(0, kvp().Connect(handle));
    EXPECT_EQ(0, kvp().I2CWrite(handle, write.data(), 1));
}

TEST_F(I2cBridge, AfterFinalizeEverythingGives10)
{
    initialize();
    const int handle = open(i2c);
    EXPECT_EQ(0, kvp().Finalize());
    const Bytes write{0x00};
    Bytes read(4);
    EXPECT_EQ(10, kvp().I2CWrite(handle, write.data(), 1));
    EXPECT_EQ(10, kvp().I2CRead(handle, read.data(), 4));
    EXPECT_EQ(10, kvp().Connect(handle));
    // The missing bridge is noticed before the connection count is looked at, so even a connected
    // handle gets 10.
    EXPECT_EQ(10, kvp().Disconnect(handle));
    EXPECT_EQ(10, kvp().RefreshDeviceList());
    // The connection table stays.
    int count = 0;
    // Allocated handles and their properties belong to the table, which finalize leaves alone, so
    // property calls need no bridge.
    EXPECT_EQ(0, kvp().GetPropertyCount(handle, &count));
}

TEST(I2cBridgeFile, ExportsTheInterfaceAndFindsNoDriverUnderWine)
{
    // The delivered file, over the Windows driver: Wine has no EZ-USB device.
    PluginLibrary library(L"I2cBridge.ckvp");
    // The names are looked up in the library itself, so a missing or renamed export shows here
    // even if no other test calls it.
    for (const char* name :
         {"KVP_Initialize", "KVP_Finalize", "KVP_RefreshDeviceList", "KVP_GetErrorText",
          "KVP_GetNumberOfDevices", "KVP_GetDeviceName", "KVP_GetDeviceBusType",
          "KVP_GetNumberOfProtocols", "KVP_GetProtocolName", "KVP_GetProtocolType",
          "KVP_AllocateConnection", "KVP_ReleaseConnection", "KVP_Connect", "KVP_Disconnect",
          "KVP_Cancel", "KVP_GetPropertyCount", "KVP_GetProperty", "KVP_SetProperty",
          "KVP_I2CWrite", "KVP_I2CRead", "KVP_I2CWriteThenRead", "KVP_DDCSend", "KVP_DDCReceive",
          "KVP_StreamWrite", "KVP_StreamRead"})
        EXPECT_TRUE(library.exports(name)) << name;
    // Optional-looking calls that this plug-in does not export; a host has to find them absent.
    for (const char* name : {"KVP_SetStdOutLogger", "KVP_GetDevicePropertyCount", "KVP_MemoryRead"})
        EXPECT_FALSE(library.exports(name)) << name;
    const Kvp kvp(library);
    // The real driver side finds no device to open, so the probe fails just as it does with the
    // simulated board absent.
    EXPECT_EQ(1001, kvp.initialize());
}
