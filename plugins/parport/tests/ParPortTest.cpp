// The parallel-port plug-in, loaded as the server loads it, against the simulated board
// behind the port I/O stand-in: its real bit-banging, line test, stretching and timing.
#include "PluginLibrary.h"
#include "dlportio_sim.h"
#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using kvp_test::Kvp;
using kvp_test::PluginLibrary;

namespace {

// Positions of the protocols on each device. Position 2 does not exist and serves as the bad value
// in the tests below.
constexpr int ddc = 0;
constexpr int i2c = 1;

using Bytes = std::vector<unsigned char>;

// Returns the simulator's reply unchanged. A reply that does not fit yields a text without the
// leading "ok", so boardData reports it as a failure.
std::string board(const std::string& command)
{
    char reply[4096];
    if (BoardSim_Control(command.c_str(), reply, sizeof reply) < 0)
        return "error reply too long";
    return reply;
}

// The reply's data; fails the test on an error reply.
std::string boardData(const std::string& command)
{
    const std::string reply = board(command);
    EXPECT_EQ(0u, reply.rfind("ok", 0)) << command << " -> " << reply;
    // Drops "ok" and the separator after it: "ok 11 22 33" gives "11 22 33", while a bare "ok"
    // gives an empty string.
    return reply.size() > 3 ? reply.substr(3) : std::string();
}

// Loads the plug-in once for the whole suite and sets up a new board for each test. SetUp does not
// initialize the plug-in, so a test can change the ports first; TearDown finalizes it even after a
// failed test, which keeps devices and connections from reaching the next one.
class ParPort : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<PluginLibrary>(L"ParPort.ckvp");
        s_kvp = std::make_unique<Kvp>(*s_library);
    }
    static void TearDownTestSuite()
    {
        // The call table was built from the library, so it goes before the library does.
        s_kvp.reset();
        s_library.reset();
    }

    // A board on the first port: registers at 0x40, an identification block at 0x50 and a
    // display's DDC/CI side at 0x37.
    void SetUp() override
    {
        // All four ports are made absent before one gets a board, so device 0 is the port at 0x378
        // unless a test adds others. The simulator takes 7-bit addresses and the plug-in 8-bit
        // ones: 40, 50 and 37 here are 0x80, 0xa0 and 0x6e in the connection properties.
        boardData("reset");
        for (const char* base : {"378", "278", "3bc", "2bc"})
            boardData(std::string("port ") + base + " absent");
        boardData("port 378 board");
        boardData("i2c add registers 40");
        boardData("i2c add edid 50");
        boardData("i2c add ddc 37");
    }
    void TearDown() override { kvp().Finalize(); }

    static const Kvp& kvp() { return *s_kvp; }
    template <class Function>
    static Function function(const char* name)
    {
        return s_library->function<Function>(name);
    }

    void initialize()
    {
        // ASSERT leaves only this helper, not the calling test, so a failed initialization shows
        // up again in the calls that follow.
        ASSERT_EQ(0, kvp().initialize());
        // Reading the log also empties it, so a later read shows just the traffic since this
        // point.
        boardData("i2c log");   // what the line tests left
    }
    // A connected connection on device 0 with the given 8-bit address.
    int open(int protocol, const wchar_t* address = L"0x80", const wchar_t* frequency = L"400000")
    {
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        // Connect succeeds even with an address or frequency that does not convert, since the
        // settings are read at the transfer; the tests for bad settings depend on that.
        int handle = 0;
        EXPECT_EQ(0, kvp().AllocateConnection(0, protocol, &handle));
        EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", address));
        EXPECT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", frequency));
        EXPECT_EQ(0, kvp().Connect(handle));
        return handle;
    }

private:
    static std::unique_ptr<PluginLibrary> s_library;
    static std::unique_ptr<Kvp> s_kvp;
};

std::unique_ptr<PluginLibrary> ParPort::s_library;
std::unique_ptr<Kvp> ParPort::s_kvp;

} // namespace

TEST_F(ParPort, ExportsTheInterfaceByName)
{
    PluginLibrary library(L"ParPort.ckvp");
    for (const char* name :
         {"KVP_Initialize", "KVP_Finalize", "KVP_RefreshDeviceList", "KVP_GetErrorText",
          "KVP_GetNumberOfDevices", "KVP_GetDeviceName", "KVP_GetDeviceBusType",
          "KVP_GetNumberOfProtocols", "KVP_GetProtocolName", "KVP_GetProtocolType",
          "KVP_AllocateConnection", "KVP_ReleaseConnection", "KVP_Connect", "KVP_Disconnect",
          "KVP_Cancel", "KVP_GetPropertyCount", "KVP_GetProperty", "KVP_SetProperty",
          "KVP_GetDevicePropertyCount", "KVP_GetDeviceProperty", "KVP_SetDeviceProperty",
          "KVP_GetProtocolPropertyCount", "KVP_GetProtocolProperty", "KVP_SetProtocolProperty",
          "KVP_I2CWrite", "KVP_I2CRead", "KVP_I2CWriteThenRead", "KVP_DDCSend", "KVP_DDCReceive",
          "KVP_StreamWrite", "KVP_StreamRead"})
        EXPECT_TRUE(library.exports(name)) << name;
    // The other half of the contract: these names must be absent, so a host that looks them up
    // sees that the plug-in lacks them.
    for (const char* name : {"KVP_SetStdOutLogger", "KVP_SetStdErrLogger", "KVP_MemoryRead"})
        EXPECT_FALSE(library.exports(name)) << name;
}

TEST_F(ParPort, InitializeOffersTheAnsweringPorts)
{
    // No port driver answering: no device.
    boardData("port 378 absent");
    // With all four ports absent there is nothing to offer, and initialization fails as a whole.
    // The error text must be available after that failure.
    EXPECT_EQ(1001, kvp().initialize());
    EXPECT_EQ(L"Parallel driver initialization error", kvp().errorText(1001));

    // Initialization is repeated without a Finalize in between, so an earlier failure must not
    // block it. Positions count only the ports that answer: 0x3BC becomes device 1 because the
    // absent ports take no position.
    boardData("port 378 board");
    boardData("port 3bc board");
    std::wstring name;
    int version = 0;
    wchar_t buffer[kvp_test::hostBufferSize];
    ASSERT_EQ(0, kvp().Initialize(&version, buffer, kvp_test::hostBufferSize));
    EXPECT_STREQ(L"PARALLEL_I2C_PLUGIN", buffer);
    EXPECT_EQ(200, version);
    int devices = 0;
    ASSERT_EQ(0, kvp().GetNumberOfDevices(&devices));
    ASSERT_EQ(2, devices);
    EXPECT_EQ(L"parallel 0x378", kvp().deviceName(0));
    EXPECT_EQ(L"parallel 0x3BC", kvp().deviceName(1));
    EXPECT_EQ(kvp::bus_type::i2c, kvp().busType(1));
    int protocols = 0;
    ASSERT_EQ(0, kvp().GetNumberOfProtocols(1, &protocols));
    EXPECT_EQ(2, protocols);
    EXPECT_EQ(L"ddc", kvp().protocolName(0, ddc));
    EXPECT_EQ(L"i2c", kvp().protocolName(0, i2c));
    EXPECT_EQ(kvp::protocol_type::ddc, kvp().protocolType(0, ddc));
    EXPECT_EQ(kvp::protocol_type::i2c, kvp().protocolType(0, i2c));
    // Two protocols and two devices exist, so position 2 is the first one past the end in both
    // lists.
    EXPECT_EQ(13, kvp().GetProtocolName(0, 2, buffer, kvp_test::hostBufferSize));
    EXPECT_EQ(13, kvp().GetDeviceName(2, buffer, kvp_test::hostBufferSize));
    EXPECT_EQ(0, kvp().RefreshDeviceList());
    EXPECT_EQ(0, kvp().Cancel());

    // A name buffer without room for the terminator; the tables stay.
    EXPECT_EQ(12, kvp().Initialize(&version, buffer, 19));
    ASSERT_EQ(0, kvp().GetNumberOfDevices(&devices));
    EXPECT_EQ(2, devices);

    // A port whose line does not follow is not offered.
    boardData("i2c stuck sda low");
    EXPECT_EQ(1001, kvp().initialize());
}

TEST_F(ParPort, StatusTexts)
{
    // No Initialize call comes first: the texts do not depend on a device. Code 15 is a status
    // that transfers do return, yet it has no text of its own and reads like an unknown code.
    const std::pair<int, const wchar_t*> texts[] = {
        {8, L"Invalid protocol"},
        {11, L"Not connected"},
        {15, L"Unknown error code"},
        {18, L"Did not receive I2C ACK. Check if the cable is connected."},
        {19, L"Cannot change the SDA line. Check that the cable is properly connected."},
        {20, L"Cannot change the SCL line. Check that the cable is properly connected and that it supports clock stretching."},
        {21, L"Clock stretch was too long."},
        {22, L"Invalid number of bytes to read"},
        {23, L"Cannot access the parallel port."},
        {24, L"Parallel resource is not connected."},
        {1004, L"Port not open"},
        {0, L"Unknown error code"},
        {-3, L"Unknown error code"},
        {2000, L"Unknown error code"},
    };
    for (const auto& [status, text] : texts)
        EXPECT_EQ(text, kvp().errorText(status)) << status;
    // Codes above 2000 carry a system error: 2005 gives the system's message for error 5. 2000
    // itself, in the table above, is unknown.
    EXPECT_EQ(kvp::systemMessageText(5), kvp().errorText(2005));
    wchar_t buffer[32];
    // The text has 27 characters, so 27 leaves no room for the terminator and 28 is the smallest
    // size that works.
    EXPECT_EQ(13, kvp().GetErrorText(21, buffer, 27));   // the text's length exactly
    EXPECT_EQ(0, kvp().GetErrorText(21, buffer, 28));
}

TEST_F(ParPort, HandlesArePositionsFromOne)
{
    initialize();
    int first = 0;
    int second = 0;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &first));
    ASSERT_EQ(0, kvp().AllocateConnection(0, ddc, &second));
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    int count = 0;
    // Only 1 and 2 have been handed out, so these values lie just below and just above the valid
    // range.
    for (int bad : {0, -1, 3})
        EXPECT_EQ(13, kvp().GetPropertyCount(bad, &count)) << bad;
    // A bad protocol gives its own status, 8, unlike a bad handle.
    EXPECT_EQ(8, kvp().AllocateConnection(0, 2, &count));

    // Releasing twice succeeds both times, but the released handle is refused by every other call
    // tried here.
    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    EXPECT_EQ(0, kvp().ReleaseConnection(first));
    EXPECT_EQ(13, kvp().Connect(first));
    const unsigned char data[] = {0};
    EXPECT_EQ(13, kvp().I2CWrite(first, data, 1));

    // Finalize drops the connections, so numbering starts again at 1.
    kvp().Finalize();
    initialize();
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &first));
    EXPECT_EQ(1, first);
}

TEST_F(ParPort, ConnectionAndDeviceProperties)
{
    initialize();
    int handle = 0;
    ASSERT_EQ(0, kvp().AllocateConnection(0, ddc, &handle));
    int count = 0;
    ASSERT_EQ(0, kvp().GetPropertyCount(handle, &count));
    EXPECT_EQ(2, count);
    // The default address suits a display: 0x6e is the 8-bit form of 0x37.
    EXPECT_EQ(std::make_pair(std::wstring(L"I2CAddress"), std::wstring(L"0x6e")), kvp().property(handle, 0));
    EXPECT_EQ(std::make_pair(std::wstring(L"Frequency"), std::wstring(L"100000")), kvp().property(handle, 1));
    // Stored as given; converted only when a transfer uses it.
    EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"not a number"));
    EXPECT_EQ(L"not a number", kvp().property(handle, 0).second);
    EXPECT_EQ(13, kvp().SetProperty(handle, 2, L"I2CAddress", L"1"));

    auto getDeviceCount = function<KVP_GetDeviceCountFunction>("KVP_GetDevicePropertyCount");
    auto getDeviceProperty = function<KVP_GetPropertyFunction>("KVP_GetDeviceProperty");
    auto setDeviceProperty = function<KVP_SetDevicePropertyFunction>("KVP_SetDeviceProperty");
    ASSERT_EQ(0, getDeviceCount(0, &count));
    ASSERT_EQ(8, count);
    // The order matters as much as the values, because the calls address a device property by its
    // position.
    const std::pair<const wchar_t*, const wchar_t*> defaults[] = {
        {L"sda in", L"11"},  {L"sda in level", L"false"}, {L"sda out", L"9"},  {L"sda out level", L"true"},
        {L"scl in", L"15"},  {L"scl in level", L"false"}, {L"scl out", L"17"}, {L"scl out level", L"false"},
    };
    wchar_t name[64];
    wchar_t value[64];
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(0, getDeviceProperty(0, i, name, 64, value, 64));
        EXPECT_STREQ(defaults[i].first, name);
        EXPECT_STREQ(defaults[i].second, value);
    }
    EXPECT_EQ(13, getDeviceProperty(0, 8, name, 64, value, 64));
    EXPECT_EQ(13, setDeviceProperty(0, 8, L"1"));
    EXPECT_EQ(13, setDeviceProperty(0, 0, nullptr));
    // Only one port has a board, so device 1 does not exist.
    EXPECT_EQ(13, setDeviceProperty(1, 0, L"1"));

    // A pin outside the connector fails the next connect; hexadecimal pins are fine.
    ASSERT_EQ(0, setDeviceProperty(0, 0, L"26"));
    EXPECT_EQ(14, kvp().Connect(handle));
    // 0x0b is pin 11, the default again, so the next failure can come only from the level.
    ASSERT_EQ(0, setDeviceProperty(0, 0, L"0x0b"));
    ASSERT_EQ(0, setDeviceProperty(0, 1, L"maybe"));
    EXPECT_EQ(14, kvp().Connect(handle));
    // Upper case is accepted for a level, although the defaults are written in lower case.
    ASSERT_EQ(0, setDeviceProperty(0, 1, L"TRUE"));
    EXPECT_EQ(0, kvp().Connect(handle));

    auto protocolCount = function<KVP_GetProtocolPropertyCountFunction>("KVP_GetProtocolPropertyCount");
    auto protocolProperty = function<KVP_GetProtocolPropertyFunction>("KVP_GetProtocolProperty");
    // Neither protocol property list has entries: the count is 0 for an existing protocol, and
    // reading position 0 is out of range. A bad protocol gives 8, a bad device 13.
    EXPECT_EQ(0, protocolCount(0, i2c, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(8, protocolCount(0, 2, &count));
    EXPECT_EQ(13, protocolCount(4, 0, &count));
    EXPECT_EQ(13, protocolProperty(0, 0, 0, name, 64, value, 64));
}

TEST_F(ParPort, TransfersNeedTheirProtocolAndAnOpenPort)
{
    initialize();
    int onI2c = 0;
    int onDdc = 0;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &onI2c));
    ASSERT_EQ(0, kvp().AllocateConnection(0, ddc, &onDdc));
    unsigned char data[4] = {0x10, 1, 2, 3};
    int received = 0;
    // Nothing has been connected yet, so both protocols report the closed port.
    EXPECT_EQ(11, kvp().I2CWrite(onI2c, data, 4));
    EXPECT_EQ(11, kvp().DDCReceive(onDdc, data, 4, &received));
    ASSERT_EQ(0, kvp().Connect(onI2c));
    // The port is open from here on, so these failures come from the protocol or the arguments and
    // not from the connection state.
    EXPECT_EQ(8, kvp().I2CWrite(onDdc, data, 4));
    EXPECT_EQ(8, kvp().DDCSend(onI2c, data, 4));
    EXPECT_EQ(13, kvp().I2CWrite(onI2c, nullptr, 4));
    EXPECT_EQ(13, kvp().I2CRead(onI2c, data, 0));
    // A valid write part does not excuse a bad read length; the call is refused as a whole.
    EXPECT_EQ(13, kvp().I2CWriteThenRead(onI2c, data, 1, data, -1));
    EXPECT_EQ(13, kvp().DDCReceive(onDdc, data, 4, nullptr));
    EXPECT_EQ(2, kvp().StreamWrite(onI2c, data, 4, 100));
    EXPECT_EQ(2, kvp().StreamRead(onI2c, data, 4, &received, 100));
    // The ddc connection's device is open now: the port's state counts, not the connection's.
    EXPECT_EQ(0, kvp().DDCSend(onDdc, data, 4));
}

TEST_F(ParPort, WritesAndReadsASlavesRegisters)
{
    initialize();
    const int handle = open(i2c);
    const unsigned char write[] = {0x10, 0x11, 0x22, 0x33};
    // The first byte sets the slave's register pointer and the rest are stored from there: 0x11
    // goes to 0x10, 0x22 to 0x11 and 0x33 to 0x12.
    ASSERT_EQ(0, kvp().I2CWrite(handle, write, 4));
    EXPECT_EQ("11 22 33", boardData("i2c get 40 10 3"));

    boardData("i2c set 40 20 a5 5a c3");
    const unsigned char pointer[] = {0x20};
    unsigned char read[3] = {};
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, pointer, 1, read, 3));
    EXPECT_EQ(Bytes({0xa5, 0x5a, 0xc3}), Bytes(read, read + 3));
    // A plain read sends no pointer, so it continues where the last transfer ended: three bytes
    // from 0x20 leave the pointer at 0x23.
    ASSERT_EQ(0, kvp().I2CRead(handle, read, 1));
    EXPECT_EQ(0x00, read[0]);   // reading goes on at 0x23
    // Each entry holds the 7-bit address with its direction, the bytes and how the transfer ended.
    // "restart" after the pointer byte proves that the combined transfer sends no stop between its
    // halves.
    EXPECT_EQ("40w:10 11 22 33:stop;40w:20:restart;40r:a5 5a c3:stop;40r:00:stop",
              boardData("i2c log"));
}

TEST_F(ParPort, AddressBitZeroIsTheDirection)
{
    initialize();
    // 0x81 reaches 0x40 both ways: written as 0x80, read as 0x81.
    const int handle = open(i2c, L"0x81");
    const unsigned char write[] = {0x30, 0x77};
    ASSERT_EQ(0, kvp().I2CWrite(handle, write, 2));
    unsigned char read[1];
    // The write put 0x77 into register 0x30 and moved the pointer on, so this reads the untouched
    // register 0x31.
    ASSERT_EQ(0, kvp().I2CRead(handle, read, 1));
    EXPECT_EQ("40w:30 77:stop;40r:00:stop", boardData("i2c log"));
}

TEST_F(ParPort, SettingsThatDoNotConvertStopTheTransferBeforeTheBus)
{
    initialize();
    const unsigned char data[] = {0x00};
    // Values below 0 or above 255 do not fit the one-byte bus address: 0x1ff is 511, and 256 is
    // the first value too large.
    for (const wchar_t* address : {L"0x1ff", L"-1", L"256", L""}) {
        const int handle = open(i2c, address);
        EXPECT_EQ(14, kvp().I2CWrite(handle, data, 1)) << testing::PrintToString(std::wstring(address));
    }
    // The frequency must be positive, so zero is refused just like a negative number.
    for (const wchar_t* frequency : {L"0", L"-100000", L""}) {
        const int handle = open(i2c, L"0x80", frequency);
        EXPECT_EQ(14, kvp().I2CWrite(handle, data, 1));
    }
    // An empty log shows that the settings are converted before the start condition; no slave saw
    // any part of these transfers.
    EXPECT_EQ("", boardData("i2c log"));
}

TEST_F(ParPort, UnacknowledgedBytesEndWithAStop)
{
    initialize();
    // 0x20 is 0x10 on the bus, where no slave has been added, so the address byte itself goes
    // unacknowledged.
    const int absent = open(i2c, L"0x20");
    const unsigned char data[] = {0x10, 0x11, 0x22};
    EXPECT_EQ(18, kvp().I2CWrite(absent, data, 3));
    const int refused = open(i2c);
    // Bytes are counted from 0 after the address: byte 0 is the pointer 0x10 and byte 1 is 0x11.
    // The log therefore ends with 11, and 0x22 is never sent.
    boardData("i2c nack 40 byte 1");
    EXPECT_EQ(18, kvp().I2CWrite(refused, data, 3));
    EXPECT_EQ("10w::nack;40w:10 11:stop", boardData("i2c log"));
    // Both lines released means the stop was carried through, which leaves the bus free for the
    // next transfer.
    EXPECT_EQ("sda=released scl=released", boardData("i2c master"));
}

TEST_F(ParPort, ClockStretching)
{
    initialize();
    const int handle = open(i2c, L"0x80", L"100000");
    boardData("i2c set 40 00 12 34");
    // The hold time is in microseconds: 3000 before each of two bytes adds up to the 6 ms checked
    // below. Only a lower bound is checked, as the transfer itself takes time too.
    boardData("i2c stretch 40 3000");
    const unsigned char pointer[] = {0x00};
    unsigned char read[2] = {};
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, pointer, 1, read, 2));
    // The slave holds SCL before each byte it sends.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(6));
    EXPECT_EQ(Bytes({0x12, 0x34}), Bytes(read, read + 2));

    // Held longer than the half-second budget: 21, and the master still sends its stop. The
    // slave stays mid-byte; its next bit is a 1, so it leaves SDA free for the next start.
    boardData("i2c set 40 02 ff");
    boardData("i2c stretch 40 3000000");
    EXPECT_EQ(21, kvp().I2CRead(handle, read, 2));
    EXPECT_EQ("sda=released scl=released", boardData("i2c master"));
    boardData("i2c stretch 40 0");
    boardData("i2c log");
    // Writing the pointer again makes the result independent of where the abandoned read stopped.
    // Success here shows that the bus recovers without a new connect.
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, pointer, 1, read, 2));
    EXPECT_EQ(Bytes({0x12, 0x34}), Bytes(read, read + 2));
}

TEST_F(ParPort, DdcMessagesAndTheReplyRule)
{
    initialize();
    const int handle = open(ddc, L"0x6e");
    const unsigned char message[] = {0x51, 0x82, 0x01, 0x10, 0xac};
    // The message goes out as given; the caller supplies the source byte, length and checksum.
    // Here 0xac is the XOR of 0x6e and the four bytes before it.
    ASSERT_EQ(0, kvp().DDCSend(handle, message, 5));
    EXPECT_EQ("37w:51 82 01 10 ac:stop", boardData("i2c log"));

    struct Case {
        const char* reply;
        int bufferLength;
        int status;
        int received;
    };
    // 0x85 stands for 5 payload bytes; with source, length byte and checksum the reply takes 8, so
    // a buffer of 7 is refused. The last case needs 3 bytes and gets 1.
    const Case cases[] = {
        {"6e 85 01 02 03 04 05 cc", 8, 0, 8},
        {"6e 85 01 02 03 04 05 cc", 7, 15, 0},   // one byte short
        {"6e 05 01 02 03 04 05 cc", 8, 15, 0},   // length byte without bit 7
        {"6e 80 be", 1, 15, 0},
    };
    for (const Case& c : cases) {
        boardData(std::string("ddc reply 37 ") + c.reply);
        // The filler 0xEE occurs in none of the replies, so even a single stored byte would show.
        Bytes buffer(c.bufferLength, 0xEE);
        int received = -1;
        EXPECT_EQ(c.status, kvp().DDCReceive(handle, buffer.data(), c.bufferLength, &received)) << c.reply;
        if (c.status == 0) {
            EXPECT_EQ(c.received, received);
            EXPECT_EQ(Bytes({0x6e, 0x85, 1, 2, 3, 4, 5, 0xcc}), buffer);
            EXPECT_EQ("sda=released scl=released", boardData("i2c master"));
        } else {
            // Nothing stored, and no stop condition after a failed DDC transfer.
            EXPECT_EQ(Bytes(c.bufferLength, 0xEE), buffer) << c.reply;
            EXPECT_EQ("sda=released scl=low", boardData("i2c master"));
        }
    }
    // Without a queued reply the display answers the null message.
    unsigned char buffer[16];
    int received = 0;
    // The last case above left SCL low, so this also shows that a transfer can begin from that
    // state. The reply is the shortest possible: 0x80 means no payload, which gives 3 bytes.
    ASSERT_EQ(0, kvp().DDCReceive(handle, buffer, 16, &received));
    EXPECT_EQ(Bytes({0x6e, 0x80, 0xbe}), Bytes(buffer, buffer + received));
}

TEST_F(ParPort, LineTestAtConnect)
{
    initialize();
    int first = 0;
    int second = 0;
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &first));
    ASSERT_EQ(0, kvp().AllocateConnection(0, i2c, &second));
    // Each line is tried at both levels because the line test catches them in different steps:
    // stuck high shows when the line is driven low, stuck low when it is released.
    const std::pair<const char*, int> faults[] = {
        {"i2c stuck sda low", 19}, {"i2c stuck sda high", 19}, {"i2c stuck scl low", 20}, {"i2c stuck scl high", 20}};
    for (const auto& [fault, status] : faults) {
        boardData(fault);
        EXPECT_EQ(status, kvp().Connect(first)) << fault;
        // Both lines are freed after each fault, whichever one was stuck, so every case starts
        // from a working bus.
        boardData("i2c stuck sda off");
        boardData("i2c stuck scl off");
    }

    // The failures left the open count alone; an open device is not tested again.
    ASSERT_EQ(0, kvp().Connect(first));
    // With SDA stuck a line test would give 19, so success proves that the second connect only
    // joins the open device.
    boardData("i2c stuck sda low");
    EXPECT_EQ(0, kvp().Connect(second));
    boardData("i2c stuck sda off");
    const unsigned char data[] = {0x00};
    // The device stays open until its last connection leaves: the second one can still write after
    // the first has disconnected, and gets 11 only after its own disconnect.
    EXPECT_EQ(0, kvp().Disconnect(first));
    EXPECT_EQ(0, kvp().I2CWrite(second, data, 1));
    EXPECT_EQ(0, kvp().Disconnect(second));
    EXPECT_EQ(11, kvp().I2CWrite(second, data, 1));
}

TEST_F(ParPort, ReadsAnIdentificationBlockAtStandardAndFastRates)
{
    initialize();
    // 100000 and 400000 are the maxima of the two speed classes and leave no slack; 50000 adds
    // slack to every bus step. The port stays open throughout, so each transfer must apply the
    // frequency of its own connection.
    for (const wchar_t* frequency : {L"100000", L"400000", L"50000"}) {
        const int handle = open(i2c, L"0xa0", frequency);
        const unsigned char offset[] = {0x00};
        unsigned char block[128] = {};
        ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, offset, 1, block, 128));
        // These eight bytes are the fixed header of an EDID block. The block's 128 bytes add up to
        // a multiple of 256, so a single misread byte anywhere breaks the sum below.
        EXPECT_EQ(Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}), Bytes(block, block + 8));
        unsigned sum = 0;
        for (unsigned char value : block)
            sum += value;
        EXPECT_EQ(0u, sum % 256);
    }
}
