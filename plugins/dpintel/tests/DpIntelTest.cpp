// The Intel DisplayPort AUX plug-in, loaded as the server loads it, against the simulated
// board behind the registered stand-in of the Intel graphics COM object.
#include "AuxTestSupport.h"
#include "kvp/Identifiers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using kvp_test::Kvp;
using kvp_test::LogLines;
using kvp_test::MemoryExports;
using kvp_test::PluginLibrary;
using kvp_test::StandInControl;

namespace {

using Bytes = std::vector<unsigned char>;
using Lines = std::vector<std::string>;

enum { Ddc = 0, I2c = 1, Memory = 2 };

// The device the outputs appear on: the system's first display device.
std::wstring firstDisplayDevice()
{
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    return EnumDisplayDevicesW(nullptr, 0, &device, 0) ? device.DeviceName : L"";
}

class DpIntel : public kvp_test::AuxPluginTest<DpIntel> {
protected:
    static void SetUpTestSuite()
    {
        load(L"DpIntel.ckvp", L"IgfxExt.dll");
    }
    static int connection(int protocol, int address = 0x60)
    {
        const int handle = connected(protocol, address);
        // Reading the bus log and taking the log lines empties both, so a test sees just what its
        // own transfers add after connecting.
        control("aux log");
        LogLines::take();
        return handle;
    }
};


} // namespace

TEST_F(DpIntel, IdentityAndStatusTexts)
{
    std::wstring name;
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"AUXINTEL_PLUGIN", name);
    int number = 0;
    // The name has 15 characters, so with its terminator it needs 16 and status 12 comes back.
    wchar_t small[15];
    EXPECT_EQ(12, kvp().Initialize(&number, small, 15));

    struct Case {
        int status;
        const wchar_t* text;
    };
    // Status 65536 is the error base with error 0, and 65574 lies in a gap between listed codes;
    // neither has a text. 1003, which a transfer returns after too many deferrals, has none
    // either.
    const Case cases[] = {
        {1001, L"NVAPI initialization error"},
        {1003, L"Unknown error code"},
        {65536, L"Unknown error code"},
        {65573, L"IGFX_FAILURE"},
        {65574, L"Unknown error code"},
        {65606, L"IGFX_AUX_DEFER"},
        {65608, L"IGFX_AUX_INCOMPLETE_WRITE"},
        {2005, L"Unknown error code"},
        {8, L"Invalid port"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, kvp().errorText(c.status)) << c.status;
    EXPECT_EQ(2, kvp().Cancel());
    EXPECT_EQ(0, kvp().RefreshDeviceList());
}

TEST_F(DpIntel, DevicesAreTheAttachedDisplayPortDisplays)
{
    const std::wstring device = firstDisplayDevice();
    ASSERT_FALSE(device.empty());
    // Display 0 is there from the start. Display 1 fails the type test and display 3 the attached
    // flag, which leaves 0 and 2 with the ids 0x1100 and 0x1102.
    ASSERT_EQ("ok", control("display add 1 hdmi"));
    ASSERT_EQ("ok", control("display add 2 dp"));
    ASSERT_EQ("ok", control("display add 3 dp"));
    ASSERT_EQ("ok", control("display detach 3"));
    ASSERT_EQ(2, devices());
    EXPECT_EQ(L"AUX Intel 1100 " + device, kvp().deviceName(0));
    EXPECT_EQ(L"AUX Intel 1102 " + device, kvp().deviceName(1));
    wchar_t text[64];
    EXPECT_EQ(13, kvp().GetDeviceName(30, text, 64));   // inside 0-30, beyond the table
    EXPECT_EQ(kvp::bus_type::displayPortAux, kvp().busType(30));
    EXPECT_EQ(13, kvp().GetDeviceBusType(31, text, 64));
    EXPECT_EQ(L"memory", kvp().protocolName(1, 2));
    int handle = -1;
    EXPECT_EQ(8, kvp().AllocateConnection(0, 3, &handle));
    EXPECT_EQ(13, kvp().AllocateConnection(30, 0, &handle));

    // The table holds 30 devices; further displays are left out.
    for (int id = 10; id < 40; ++id)
        ASSERT_EQ("ok", control("display add " + std::to_string(id) + " dp"));
    EXPECT_EQ(30, devices());
    // Displays 0 and 2 take two places, so displays 10 to 37 fill the other 28. The last id is
    // 0x1100 + 37 = 0x1125; displays 38 and 39 find the table full.
    EXPECT_EQ(L"AUX Intel 1125 " + device, kvp().deviceName(29));
}

TEST_F(DpIntel, ConnectionsAndProperties)
{
    int ddc = -1, memoryConnection = -1;
    ASSERT_EQ(1, devices());
    ASSERT_EQ(0, kvp().AllocateConnection(0, Ddc, &ddc));
    ASSERT_EQ(0, kvp().AllocateConnection(0, Memory, &memoryConnection));
    EXPECT_EQ(1, memoryConnection);
    int count = -1;
    EXPECT_EQ(0, kvp().GetPropertyCount(memoryConnection, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(std::make_pair(std::wstring(L"Frequency"), std::wstring(L"100000")), kvp().property(ddc, 1));
    // Hex with a capital X is accepted and reads back in decimal: 6 * 16 + 14 = 110.
    EXPECT_EQ(0, kvp().SetProperty(ddc, 0, L"I2CAddress", L"0X6e"));
    EXPECT_EQ(L"110", kvp().property(ddc, 0).second);
    EXPECT_EQ(13, kvp().SetProperty(ddc, 0, L"I2CAddress", L"-5"));
    EXPECT_EQ(13, kvp().SetProperty(ddc, 1, L"I2CAddress", L"5"));
    EXPECT_EQ(0, kvp().Disconnect(ddc));
    EXPECT_EQ(0, kvp().ReleaseConnection(ddc));
    EXPECT_EQ(13, kvp().Disconnect(ddc));
    unsigned char byte = 0;
    EXPECT_EQ(2, kvp().StreamWrite(memoryConnection, &byte, 1, 10));
    // Finalizing drops the connections, so a handle allocated before it is refused with 13.
    kvp().Finalize();
    EXPECT_EQ(13, memory().Read(memoryConnection, &byte, 0, 1));
}

TEST_F(DpIntel, MemoryInSixteenBytePieces)
{
    const int handle = connection(Memory);
    Bytes pattern(20);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(0x80 + i);
    ASSERT_EQ(0, memory().Write(handle, pattern.data(), 0x200, 20));
    EXPECT_EQ("ok nw 00200 16 ack;nw 00210 4 ack", control("aux log"));
    // Reads across the seam of the two pieces at 0x210: 0x8f is the last byte of the first, 0x90
    // to 0x93 are the second, and 0x214 was not written.
    EXPECT_EQ("ok 8f 90 91 92 93 00", control("aux get 20f 6"));
    // Each request is logged whole: display id, operation, count, address and data.
    const Lines lines = LogLines::take();
    ASSERT_EQ(2u, lines.size());
    // The fields are little-endian: 0x1100 is the display id, 8 the operation, 4 the count and
    // 0x210 the address. The unused 12 of the 16 data bytes are zero because transact clears the
    // request first.
    EXPECT_EQ("AuxIntelPlugin: succeed to write 32 bytes: 0x00 0x11 0x00 0x00 0x08 0x00 0x00 0x00 "
              "0x04 0x00 0x00 0x00 0x10 0x02 0x00 0x00 0x90 0x91 0x92 0x93 0x00 0x00 0x00 0x00 "
              "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 ",
              lines[1]);

    // Transfers come from any thread of the host.
    Bytes read(20);
    int status = -1;
    std::thread other([&] { status = memory().Read(handle, read.data(), 0x200, 20); });
    other.join();
    EXPECT_EQ(0, status);
    EXPECT_EQ(pattern, read);
    EXPECT_EQ(13, memory().Read(handle, read.data(), 0x80000, 1));
}

TEST_F(DpIntel, ErrorsOfTheObject)
{
    const int handle = connection(Memory);
    Bytes read(2, 0xEE);
    ASSERT_EQ("ok", control("aux defer 2"));
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0, 2));
    EXPECT_EQ((Bytes{0x12, 0x14}), read);
    EXPECT_EQ("ok nr 00000 2 defer;nr 00000 2 defer;nr 00000 2 ack", control("aux log"));

    struct Case {
        const char* fault;
        int status;
    };
    // The object's errors arrive as 65536 plus the code, so 37 gives 65573. Three deferrals use up
    // the tries and give 1003 instead, a status outside that range.
    const Case cases[] = {
        {"aux defer 3", 1003},
        {"aux refuse 1", 65604},
        {"aux timeout 1", 65607},
        {"igfx error 37", 65573},
        {"igfx error 38", 65574},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("ok", control(c.fault));
        // Refilled with 0xEE to show that a failed read leaves the caller's buffer alone. The log
        // is emptied next, so the one expected line also shows that retries are not logged
        // separately.
        read.assign(2, 0xEE);
        LogLines::take();
        EXPECT_EQ(c.status, memory().Read(handle, read.data(), 0, 2)) << c.fault;
        EXPECT_EQ((Bytes{0xEE, 0xEE}), read) << c.fault;
        EXPECT_EQ((Lines{"AuxIntelPlugin: failed to read 32 bytes: "}), LogLines::take()) << c.fault;
    }
}

TEST_F(DpIntel, I2cAndDdcInPiecesOfOneTransaction)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    ASSERT_EQ("ok", control("i2c add ddc 37"));
    // I2CAddress holds the address shifted left by one: 0xA0 reaches the bus as 0x50.
    const int handle = connection(Ddc, 0xA0);
    Bytes write(20);
    for (size_t i = 0; i < write.size(); ++i)
        write[i] = static_cast<unsigned char>(i);
    // The first byte written selects the register, so the values 1 to 19 land in registers 0 to
    // 18. Reading 19 bytes from register 0 must therefore return the write without its first byte.
    ASSERT_EQ(0, kvp().I2CWrite(handle, write.data(), 20));
    EXPECT_EQ("ok iw 50 16 mot ack;iw 50 4 ack", control("aux log"));
    EXPECT_EQ(2u, LogLines::take().size());   // every piece is logged
    Bytes read(20);
    const unsigned char reg = 0x00;
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, &reg, 1, read.data(), 19));
    EXPECT_EQ(Bytes(write.begin() + 1, write.end()), Bytes(read.begin(), read.begin() + 19));
    EXPECT_EQ("ok iw 50 1 ack;ir 50 16 mot ack;ir 50 3 ack", control("aux log"));

    int i2c = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, I2c, &i2c));
    ASSERT_EQ(0, kvp().SetProperty(i2c, 0, L"I2CAddress", L"0xA0"));
    EXPECT_EQ(0, kvp().I2CWrite(i2c, write.data(), 2));
    EXPECT_EQ(0, kvp().I2CRead(i2c, read.data(), 1));
    EXPECT_EQ(8, kvp().DDCSend(i2c, write.data(), 1));

    // Nobody at 0x52.
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"0xA4"));
    EXPECT_EQ(65593, kvp().I2CWrite(handle, write.data(), 2));

    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"0x6E"));
    // The last byte is the DDC/CI checksum, the XOR of the address 0x6E and the bytes before it:
    // 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10 = 0xAC.
    const Bytes request = {0x51, 0x82, 0x01, 0x10, 0xAC};
    ASSERT_EQ(0, kvp().DDCSend(handle, request.data(), 5));
    control("aux log");
    ASSERT_EQ("ok", control("ddc message 37 02 00 10 00"));
    Bytes reply(32);
    int received = 0;
    ASSERT_EQ(0, kvp().DDCReceive(handle, reply.data(), 32, &received));
    ASSERT_EQ(7, received);
    // The low bits of 0x84 give 4 payload bytes, so after the 2-byte header 5 more are read,
    // payload and checksum. The checksum starts from 0x50: 0x50 ^ 0x6E ^ 0x84 ^ 0x02 ^ 0x10 =
    // 0xA8.
    EXPECT_EQ((Bytes{0x6E, 0x84, 0x02, 0x00, 0x10, 0x00, 0xA8}), Bytes(reply.begin(), reply.begin() + 7));
    EXPECT_EQ("ok ir 37 2 mot ack;ir 37 5 ack", control("aux log"));
    // The length byte 0x7d has its 0x80 bit clear, unlike the 0x84 above, and the receive ends
    // with 15.
    ASSERT_EQ("ok", control("ddc reply 37 6e 7d"));
    EXPECT_EQ(15, kvp().DDCReceive(handle, reply.data(), 32, &received));
}

TEST_F(DpIntel, DisplayThatDisappearsMidTransfer)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    const int handle = connection(Ddc, 0xA0);
    Bytes data(40, 0x77);
    ASSERT_EQ("ok", control("aux vanish-after 1"));
    // Of the pieces of 16, 16 and 8 bytes the second times out, which ends the transfer, so the
    // third is not sent.
    EXPECT_EQ(65607, kvp().I2CWrite(handle, data.data(), 40));
    EXPECT_EQ("ok iw 50 16 mot ack;iw 50 16 mot timeout", control("aux log"));
    ASSERT_EQ("ok", control("aux plug on"));
    ASSERT_EQ("ok", control("aux vanish-after 1"));
    EXPECT_EQ(65607, kvp().I2CRead(handle, data.data(), 20));
    ASSERT_EQ("ok", control("aux plug on"));

    // AUX is plugged in again first, so the error comes from the missing display, 65536 + 67, and
    // not from a timeout. The open connection still sends the old display id.
    ASSERT_EQ("ok", control("display remove 0"));
    EXPECT_EQ(65603, kvp().I2CRead(handle, data.data(), 1));
    EXPECT_EQ(L"IGFX_INVALID_AUX_DEVICE", kvp().errorText(65603));
    EXPECT_EQ(0, devices());
}
