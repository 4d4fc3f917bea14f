// The NVIDIA DisplayPort AUX plug-in, loaded as the server loads it, against the simulated
// board behind the NVAPI stand-in.
#include "AuxTestSupport.h"
#include "kvp/Identifiers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using kvp_test::Kvp;
using kvp_test::LogLines;
using kvp_test::MemoryExports;
using kvp_test::PluginLibrary;
using kvp_test::StandInControl;

namespace {

using Bytes = std::vector<unsigned char>;
using Lines = std::vector<std::string>;

// Protocol indices as AllocateConnection takes them: 0 is ddc and 1 is i2c on each device, and an
// index of 3 is refused with status 8.
enum { Ddc = 0, I2c = 1, Memory = 2 };

class DisplayPort : public kvp_test::AuxPluginTest<DisplayPort> {
protected:
    static void SetUpTestSuite()
    {
        load(L"DisplayPort.ckvp", L"nvapi64.dll");
        // NVAPI starts once per process: its first start fails here, the next one succeeds.
        control("nvapi fail initialize -3");
        // The suite setup runs once before the first test, so the status is kept in a static
        // member for IdentityAndStatusTexts to check.
        s_firstStart = kvp().initialize();
    }
    static int connection(int protocol, int address = 0x60)
    {
        const int handle = connected(protocol, address);
        // Reading either log also empties it, so what listing and connecting left behind is
        // dropped here and a test sees just its own traffic.
        control("aux log");
        LogLines::take();
        return handle;
    }

    static int s_firstStart;
};

int DisplayPort::s_firstStart = 0;

} // namespace

TEST_F(DisplayPort, IdentityAndStatusTexts)
{
    EXPECT_EQ(-3, s_firstStart);
    std::wstring name;
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"AUX_PLUGIN", name);
    int number = 0;
    wchar_t small[10];
    // "AUX_PLUGIN" has 10 characters and needs 11 with its terminator, so room for 10 is one too
    // few.
    EXPECT_EQ(12, kvp().Initialize(&number, small, 10));

    struct Case {
        int status;
        const wchar_t* text;
    };
    // Negative statuses are looked up in NVAPI and positive ones in the plug-in's own table.
    // Status 1003, returned after too many deferred replies, has no text of its own.
    const Case cases[] = {
        {-1, L"NVAPI_ERROR"},              // NVAPI's own texts
        {-8, L"NVAPI_INVALID_HANDLE"},
        {-120, L"NVAPI status -120"},
        {-15, L"Unknown error code"},
        {-50, L"Unknown error code"},
        {1, L"Timeout"},
        {8, L"Invalid port"},
        {11, L"Unknown error code"},
        {1002, L"Nack reply"},
        {1003, L"Unknown error code"},
        {2005, L"Unknown error code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, kvp().errorText(c.status)) << c.status;
    wchar_t text[11];
    EXPECT_EQ(13, kvp().GetErrorText(-1, text, 11));   // "NVAPI_ERROR" needs 12
    EXPECT_EQ(2, kvp().Cancel());
}

TEST_F(DisplayPort, DevicesAreTheDisplayPortDisplays)
{
    ASSERT_EQ("ok", control("display add 1 hdmi"));
    ASSERT_EQ("ok", control("display add 2 edp"));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(2, devices());
    // A pause of one second after listing, such as the AMD plug-in makes, would break this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(L"AUX NVIDIA 100 \\\\.\\DISPLAY1", kvp().deviceName(0));
    // The HDMI display is skipped but keeps its place in the numbering, so the second device is
    // DISPLAY3 and not DISPLAY2.
    EXPECT_EQ(L"AUX NVIDIA 400 \\\\.\\DISPLAY3", kvp().deviceName(1));
    wchar_t text[64];
    EXPECT_EQ(13, kvp().GetDeviceName(2, text, 64));
    // The bus type is answered for indices up to 128 although just two devices exist, while device
    // names stop at the end of the table.
    EXPECT_EQ(kvp::bus_type::displayPortAux, kvp().busType(128));
    EXPECT_EQ(13, kvp().GetDeviceBusType(129, text, 64));
    EXPECT_EQ(kvp::protocol_type::ddc, kvp().protocolType(0, 0));
    EXPECT_EQ(kvp::protocol_type::i2c, kvp().protocolType(0, 1));
    int handle = -1;
    EXPECT_EQ(8, kvp().AllocateConnection(1, 3, &handle));
    ASSERT_EQ(0, kvp().AllocateConnection(1, Ddc, &handle));
    EXPECT_EQ(0, handle);
    EXPECT_EQ(std::make_pair(std::wstring(L"I2CAddress"), std::wstring(L"96")), kvp().property(handle, 0));
    // 0x100 is 256, one more than an address byte holds.
    EXPECT_EQ(13, kvp().SetProperty(handle, 0, L"I2CAddress", L"0x100"));
    EXPECT_EQ(13, kvp().SetProperty(handle, 1, L"Frequency", nullptr));
    // A sign and a hexadecimal prefix are both accepted, and the value is read back in decimal:
    // 0x10 becomes 16.
    EXPECT_EQ(0, kvp().SetProperty(handle, 1, L"Frequency", L"+0x10"));
    EXPECT_EQ(L"16", kvp().property(handle, 1).second);
    // Finalize drops only the connections.
    kvp().Finalize();
    EXPECT_EQ(13, kvp().Connect(handle));
    EXPECT_EQ(L"AUX NVIDIA 400 \\\\.\\DISPLAY3", kvp().deviceName(1));
}

TEST_F(DisplayPort, MemoryInSixteenBytePieces)
{
    const int handle = connection(Memory);
    Bytes pattern(20);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i + 1);
    // More than one transaction carries is cut into pieces, not written past the record.
    ASSERT_EQ(0, memory().Write(handle, pattern.data(), 0x200, 20));
    // 20 bytes from 0x200 become 16 at 0x200 and the remaining 4 at 0x210.
    EXPECT_EQ("ok nw 00200 16 ack;nw 00210 4 ack", control("aux log"));
    // Looks across the seam between the pieces: 0x20f holds the 16th byte, 0x10, the second piece
    // follows with 0x11 to 0x14, and 0x214 was not written.
    EXPECT_EQ("ok 10 11 12 13 14 00", control("aux get 20f 6"));
    const Lines lines = LogLines::take();
    // Memory transfers log one line per piece, so the second line shows the 4 bytes of the second
    // piece.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("AuxNVIDIAPlugin: succeed to write 4 bytes: 0x11 0x12 0x13 0x14 ", lines[1]);

    Bytes read(20);
    ASSERT_EQ(0, memory().Read(handle, read.data(), 0x200, 20));
    EXPECT_EQ(pattern, read);
    EXPECT_EQ("ok nr 00200 16 ack;nr 00210 4 ack", control("aux log"));
    // 0x7FFFF is the last address accepted; 0x80000 is refused before it reaches the channel.
    EXPECT_EQ(13, memory().Read(handle, read.data(), 0x80000, 1));
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0x7FFFF, 1));
}

TEST_F(DisplayPort, RepliesOtherThanAcknowledged)
{
    const int handle = connection(Memory);
    // The 0xEE filler makes it visible whether a read touched the buffer.
    Bytes read(2, 0xEE);
    ASSERT_EQ("ok", control("aux defer 2"));
    // Two deferred replies are retried and the third attempt succeeds. With three deferrals, the
    // first case below, the plug-in gives up with 1003.
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0, 2));
    EXPECT_EQ((Bytes{0x12, 0x14}), read);
    EXPECT_EQ("ok nr 00000 2 defer;nr 00000 2 defer;nr 00000 2 ack", control("aux log"));

    struct Case {
        const char* fault;
        int status;
    };
    // The first three faults are replies on the AUX channel and map to the plug-in's own statuses;
    // the last is NVAPI's call failing, whose status is passed through unchanged.
    const Case cases[] = {
        {"aux defer 3", 1003},
        {"aux refuse 1", 1002},
        {"aux timeout 1", 1},
        {"nvapi fail aux -5", -5},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("ok", control(c.fault));
        read.assign(2, 0xEE);
        EXPECT_EQ(c.status, memory().Read(handle, read.data(), 0, 2)) << c.fault;
        EXPECT_EQ((Bytes{0xEE, 0xEE}), read) << "a failed read copies nothing";
    }
    ASSERT_EQ("ok", control("aux timeout 1"));
    LogLines::take();
    EXPECT_EQ(1, memory().Write(handle, read.data(), 0x100, 2));
    // The bytes are still the 0xEE filler, because the failed reads above left them alone. A
    // failed write logs the data it tried to send.
    EXPECT_EQ((Lines{"AuxNVIDIAPlugin: failed to write 2 bytes: 0xEE 0xEE "}), LogLines::take());
}

TEST_F(DisplayPort, I2cOverAuxInOneTransaction)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    // The property holds the address in its 8-bit form; 0xA0 shifted right by one is the slave
    // 0x50 seen in the logs.
    const int handle = connection(Ddc, 0xA0);
    Bytes write(21);
    // The first byte selects the register, so the 20 bytes after it, 0x31 to 0x44, land in
    // registers 0 to 19.
    write[0] = 0x00;
    for (size_t i = 1; i < write.size(); ++i)
        write[i] = static_cast<unsigned char>(0x30 + i);
    ASSERT_EQ(0, kvp().I2CWrite(handle, write.data(), 21));
    // 21 bytes go as 16 and 5. The first piece is marked mot, middle of transaction, which keeps
    // the I2C transfer open; the last piece lacks the mark and ends it, so the slave sees a single
    // stop.
    EXPECT_EQ("ok iw 50 16 mot ack;iw 50 5 ack", control("aux log"));
    EXPECT_EQ("ok 50w:00 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f 40 41 42 43 44:stop", control("i2c log"));
    // Only the last piece is logged.
    EXPECT_EQ((Lines{"AuxNVIDIAPlugin: succeed to write 5 bytes: 0x40 0x41 0x42 0x43 0x44 "}), LogLines::take());

    const unsigned char reg = 0x00;
    Bytes read(20);
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, &reg, 1, read.data(), 20));
    EXPECT_EQ(Bytes(write.begin() + 1, write.end()), read);
    // The register byte is a transaction of its own without mot; the 20 bytes read then follow as
    // 16 and 4.
    EXPECT_EQ("ok iw 50 1 ack;ir 50 16 mot ack;ir 50 4 ack", control("aux log"));

    // The "i2c" protocol carries the I2C exports too.
    int i2c = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, I2c, &i2c));
    ASSERT_EQ(0, kvp().SetProperty(i2c, 0, L"I2CAddress", L"0xA0"));
    EXPECT_EQ(0, kvp().I2CWrite(i2c, write.data(), 2));
    EXPECT_EQ(0, kvp().I2CRead(i2c, read.data(), 1));
    EXPECT_EQ(8, kvp().DDCSend(i2c, write.data(), 1));

    // Nobody at the address: the sink answers "not acknowledged".
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"0xA4"));
    // 0xA4 addresses slave 0x52, while the only one added is at 0x50.
    EXPECT_EQ(1002, kvp().I2CWrite(handle, write.data(), 2));
    EXPECT_EQ(1002, kvp().I2CRead(handle, read.data(), 2));
}

TEST_F(DisplayPort, DdcReplyReadInOneTransaction)
{
    ASSERT_EQ("ok", control("i2c add ddc 37"));
    const int handle = connection(Ddc, 0x6E);
    // The last byte is the DDC/CI checksum, the XOR of the address 0x6E with the four bytes before
    // it: 6E^51^82^01^10 = AC.
    const Bytes request = {0x51, 0x82, 0x01, 0x10, 0xAC};
    ASSERT_EQ(0, kvp().DDCSend(handle, request.data(), 5));
    EXPECT_EQ("ok 37w:51 82 01 10 ac:stop", control("i2c log"));
    EXPECT_EQ("ok iw 37 5 ack", control("aux log"));

    // The command names just the four payload bytes; address, length byte and checksum are added
    // around them, which makes the 7 bytes received.
    ASSERT_EQ("ok", control("ddc message 37 02 00 10 00"));
    Bytes reply(32);
    int received = 0;
    ASSERT_EQ(0, kvp().DDCReceive(handle, reply.data(), 32, &received));
    ASSERT_EQ(7, received);
    EXPECT_EQ((Bytes{0x6E, 0x84, 0x02, 0x00, 0x10, 0x00, 0xA8}), Bytes(reply.begin(), reply.begin() + 7));
    // The first two bytes are read with mot set, so the transfer stays open while the length byte
    // is examined. 0x84 announces 4 payload bytes, and with the checksum 5 are left to read.
    EXPECT_EQ("ok ir 37 2 mot ack;ir 37 5 ack", control("aux log"));
    EXPECT_EQ("ok 37r:6e 84 02 00 10 00 a8:stop", control("i2c log"));

    // The length byte announces more than the caller's buffer holds, or no reply at all.
    ASSERT_EQ("ok", control("ddc message 37 02 00 10 00"));
    EXPECT_EQ(13, kvp().DDCReceive(handle, reply.data(), 6, &received));
    ASSERT_EQ("ok", control("ddc reply 37 6e 7d"));
    EXPECT_EQ(15, kvp().DDCReceive(handle, reply.data(), 32, &received));
}

TEST_F(DisplayPort, DisplayThatDisappearsMidTransfer)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    const int handle = connection(Ddc, 0xA0);
    Bytes data(40, 0x77);
    ASSERT_EQ("ok", control("aux vanish-after 1"));
    // 40 bytes would take pieces of 16, 16 and 8. The second times out, so the third is never
    // sent.
    EXPECT_EQ(1, kvp().I2CWrite(handle, data.data(), 40));
    EXPECT_EQ("ok iw 50 16 mot ack;iw 50 16 mot timeout", control("aux log"));
    // A read whose piece fails reports the failure, not zeros.
    ASSERT_EQ("ok", control("aux plug on"));
    ASSERT_EQ("ok", control("aux vanish-after 1"));
    EXPECT_EQ(1, kvp().I2CRead(handle, data.data(), 20));
    EXPECT_EQ("ok ir 50 16 mot ack;ir 50 4 timeout", control("aux log"));
    ASSERT_EQ("ok", control("aux plug on"));

    // The display itself goes: its handle is no longer valid.
    ASSERT_EQ("ok", control("display remove 0"));
    // With the sink plugged in again, this failure comes from NVAPI itself: -8 is its
    // invalid-handle status, passed on as it is.
    EXPECT_EQ(-8, kvp().I2CRead(handle, data.data(), 1));
    EXPECT_EQ(0, devices());
}
