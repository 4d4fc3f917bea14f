// The AMD DisplayPort AUX plug-in, loaded as the server loads it, against the simulated board
// behind the AMD display library stand-in.
#include "AuxTestSupport.h"
#include "kvp/Identifiers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using kvp_test::Kvp;
using kvp_test::LogLines;
using kvp_test::MemoryExports;
using kvp_test::PluginLibrary;
using kvp_test::StandInControl;

namespace {

using Bytes = std::vector<unsigned char>;

// Protocol indices within a device, in the order in which GetProtocolName lists them.
enum { Ddc = 0, I2c = 1, Memory = 2 };

class DpAmd : public kvp_test::AuxPluginTest<DpAmd> {
protected:
    // Runs once for the suite, so the tests share one loaded plug-in and whatever state it keeps
    // between them.
    static void SetUpTestSuite()
    {
        load(L"DpAmd.ckvp", L"atiadlxx.dll");
    }
    // A connection on the first device, after listing the devices.
    static int connection(int protocol, int address = 0x60)
    {
        const int handle = connected(protocol, address);
        // Drops the lines logged while listing and connecting, so that a test can compare the log
        // with its own transfers alone.
        LogLines::take();
        return handle;
    }
};


} // namespace

TEST_F(DpAmd, IdentityAndStatusTexts)
{
    std::wstring name;
    ASSERT_EQ(0, kvp().initialize(&name));
    EXPECT_EQ(L"AUXAMD_PLUGIN", name);
    int number = 0;
    wchar_t small[13];
    // "AUXAMD_PLUGIN" has 13 characters and needs 14 with the terminator, so this buffer is one
    // short.
    EXPECT_EQ(12, kvp().Initialize(&number, small, 13));
    // Both the pointer and the size are wrong here; 13 shows that the arguments are checked before
    // the name's length.
    EXPECT_EQ(13, kvp().Initialize(nullptr, small, 13));

    struct Case {
        int status;
        const wchar_t* text;
    };
    // Covers each range: common texts, the plug-in's own codes, ADL statuses around 3000 and AUX
    // statuses from 4000. Numbers without an entry, such as 4001, and negative ones get the
    // general text.
    const Case cases[] = {
        {8, L"Invalid port"},
        {10, L"Unknown error code"},
        {1003, L"Unknown error code"},       // three deferred replies
        {1005, L"ADL insterface is missing."},
        {2005, L"Unknown error code"},       // no system texts
        {2992, L"Function not supported by the driver."},
        {2998, L"ADL not initialized."},
        {3004, L"All OK, but need to wait."},
        {4001, L"Unknown error code"},
        {4005, L"Aux access failed: nack back."},
        {-1, L"Unknown error code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, kvp().errorText(c.status)) << c.status;
    EXPECT_EQ(2, kvp().Cancel());
    EXPECT_EQ(0, kvp().RefreshDeviceList());
}

TEST_F(DpAmd, StartFailureOfTheLibrary)
{
    // Ends the library that an earlier test may have started, so the next initialize meets the
    // failure from a clean state.
    kvp().Finalize();
    ASSERT_EQ("ok", control("adl fail create -1"));
    // A create status of -1 would map to 2999 by the usual sum; a failing start is reported as
    // 2998 whatever its status.
    EXPECT_EQ(2998, kvp().initialize());
    // The injected failure applies to one call, so a second attempt succeeds without unloading the
    // plug-in.
    ASSERT_EQ(0, kvp().initialize());
    ASSERT_EQ("ok", control("adl fail adapters -8"));
    int count = -1;
    // The device count is what triggers the listing here, and the failing ADL call shows through
    // as 3000 - 8.
    EXPECT_EQ(2992, kvp().GetNumberOfDevices(&count));
}

TEST_F(DpAmd, DevicesAreTheMappedDisplayPortOutputs)
{
    ASSERT_EQ("ok", control("display add 1 hdmi TV"));
    ASSERT_EQ("ok", control("display add 3 edp"));
    ASSERT_EQ("ok", control("display add 4 dp OFFDESK"));
    ASSERT_EQ("ok", control("display detach 4"));
    const auto started = std::chrono::steady_clock::now();
    // Of the five outputs, the HDMI one has the wrong connector and display 4 is detached;
    // displays 0 and 3 remain.
    ASSERT_EQ(2, devices());
    // The listing sleeps for 1000 ms; the bound is a little lower to allow for timer tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(990));
    EXPECT_EQ(L"AUX AMD 00 \\\\.\\DISPLAY1:SIMBOARD", kvp().deviceName(0));
    // The digits are adapter * 16 + display, here 0 * 16 + 3. This display was added without a
    // monitor name, so no colon follows.
    EXPECT_EQ(L"AUX AMD 03 \\\\.\\DISPLAY1", kvp().deviceName(1));
    wchar_t text[64];
    EXPECT_EQ(13, kvp().GetDeviceName(2, text, 64));   // beyond the table
    EXPECT_EQ(13, kvp().GetDeviceName(0, text, 10));   // too small

    // The device-level queries answer any index up to 16.
    for (int device : {0, 16}) {
        EXPECT_EQ(kvp::bus_type::displayPortAux, kvp().busType(device));
        int protocols = 0;
        EXPECT_EQ(0, kvp().GetNumberOfProtocols(device, &protocols));
        EXPECT_EQ(3, protocols);
        EXPECT_EQ(L"ddc", kvp().protocolName(device, 0));
        EXPECT_EQ(L"i2c", kvp().protocolName(device, 1));
        EXPECT_EQ(L"memory", kvp().protocolName(device, 2));
        EXPECT_EQ(kvp::protocol_type::memory, kvp().protocolType(device, 2));
    }
    int count = 0;
    // 17 is the first index above the plug-in's highest, 16, although just two devices are listed.
    EXPECT_EQ(13, kvp().GetNumberOfProtocols(17, &count));
    EXPECT_EQ(13, kvp().GetProtocolName(0, 3, text, 64));
    int handle = -1;
    EXPECT_EQ(8, kvp().AllocateConnection(0, 3, &handle));
    // Unlike the queries above, a connection needs a device that is really in the table, so index
    // 2 is refused.
    EXPECT_EQ(13, kvp().AllocateConnection(2, 0, &handle));
}

TEST_F(DpAmd, ConnectionsAndProperties)
{
    ASSERT_EQ(1, devices());
    int ddc = -1, memoryConnection = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, Ddc, &ddc));
    ASSERT_EQ(0, kvp().AllocateConnection(0, Memory, &memoryConnection));
    EXPECT_EQ(0, ddc);                  // 0-based handles
    EXPECT_EQ(1, memoryConnection);
    int count = -1;
    EXPECT_EQ(0, kvp().GetPropertyCount(ddc, &count));
    EXPECT_EQ(2, count);
    // A memory connection has neither an I2C address nor a frequency, hence no properties.
    EXPECT_EQ(0, kvp().GetPropertyCount(memoryConnection, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(std::make_pair(std::wstring(L"I2CAddress"), std::wstring(L"96")), kvp().property(ddc, 0));
    EXPECT_EQ(std::make_pair(std::wstring(L"Frequency"), std::wstring(L"100000")), kvp().property(ddc, 1));

    struct Case {
        int index;
        const wchar_t* name;
        const wchar_t* value;
        int status;
        const wchar_t* stored;
    };
    // The rows run in order on one connection, so a refused value must leave the last accepted one
    // in place: 255 from the second row stays through the refusals after it. Index and name have
    // to match, an address must fit into 0 to 255, and a frequency may be negative. The null entry
    // marks an index with no property to read back.
    const Case cases[] = {
        {0, L"I2CAddress", L"0x6E", 0, L"110"},
        {0, L"I2CAddress", L"255", 0, L"255"},
        {0, L"I2CAddress", L"256", 13, L"255"},
        {0, L"I2CAddress", L"-1", 13, L"255"},
        {0, L"I2CAddress", L"", 13, L"255"},
        {0, L"i2caddress", L"1", 13, L"255"},   // names are exact
        {0, L"Frequency", L"1", 13, L"255"},
        {1, L"Frequency", L"-400000", 0, L"-400000"},
        {2, L"Frequency", L"1", 13, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, kvp().SetProperty(ddc, c.index, c.name, c.value)) << c.value;
        if (c.stored != nullptr) {
            EXPECT_EQ(c.stored, kvp().property(ddc, c.index).second) << c.value;
        }
    }

    EXPECT_EQ(0, kvp().Connect(ddc));
    EXPECT_EQ(0, kvp().Disconnect(ddc));
    EXPECT_EQ(0, kvp().ReleaseConnection(ddc));
    EXPECT_EQ(13, kvp().Connect(ddc));
    EXPECT_EQ(13, kvp().GetPropertyCount(ddc, &count));
    // Releasing a handle a second time still succeeds, although Connect already refuses it; handle
    // 2 was never given out and is refused.
    EXPECT_EQ(0, kvp().ReleaseConnection(ddc));
    EXPECT_EQ(13, kvp().ReleaseConnection(2));
    unsigned char byte = 0;
    // Streams are not supported on this bus and give the same status 2 as Cancel.
    EXPECT_EQ(2, kvp().StreamRead(memoryConnection, &byte, 1, &count, 10));

    // Finalize drops the connections; the next one is handle 0 again.
    kvp().Finalize();
    ASSERT_EQ(0, kvp().initialize());
    EXPECT_EQ(13, kvp().Connect(memoryConnection));
    ASSERT_EQ(1, devices());
    EXPECT_EQ(0, kvp().AllocateConnection(0, Memory, &memoryConnection));
    EXPECT_EQ(0, memoryConnection);
}

TEST_F(DpAmd, MemoryMovesInSixteenBytePieces)
{
    const int handle = connection(Memory);
    Bytes pattern(40);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(0xA0 + i);
    ASSERT_EQ(0, memory().Write(handle, pattern.data(), 0x200, 40));
    // 40 bytes are cut into 16, 16 and 8, each piece starting 0x10 above the one before.
    EXPECT_EQ("ok nw 00200 16 ack;nw 00210 16 ack;nw 00220 8 ack", control("aux log"));
    EXPECT_EQ("ok a0 a1 a2", control("aux get 200 3"));

    Bytes read(40);
    ASSERT_EQ(0, memory().Read(handle, read.data(), 0x200, 40));
    EXPECT_EQ("ok nr 00200 16 ack;nr 00210 16 ack;nr 00220 8 ack", control("aux log"));
    EXPECT_EQ(pattern, read);

    // The receiver capability, and the address limits.
    Bytes capability(3);
    ASSERT_EQ(0, memory().Read(handle, capability.data(), 0, 3));
    EXPECT_EQ((Bytes{0x12, 0x14, 0x84}), capability);
    // 0x7FFFF is the last valid address. The calls after it each break one rule: an address too
    // high, a count of zero, a null buffer and a handle never allocated.
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0x7FFFF, 1));
    EXPECT_EQ(13, memory().Read(handle, read.data(), 0x80000, 1));
    EXPECT_EQ(13, memory().Read(handle, read.data(), 0x200, 0));
    EXPECT_EQ(13, memory().Read(handle, nullptr, 0x200, 1));
    EXPECT_EQ(13, memory().Read(handle + 1, read.data(), 0x200, 1));
}

TEST_F(DpAmd, MemoryDefersRefusalsAndTimeOuts)
{
    const int handle = connection(Memory);
    Bytes read(4);
    // Empties the AUX log, so that the comparison below sees this test's transactions alone.
    control("aux log");
    ASSERT_EQ("ok", control("aux defer 2"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0, 4));
    // Each of the two deferred replies is followed by a wait, and together they must take at least
    // 19 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(19));
    EXPECT_EQ("ok nr 00000 4 defer;nr 00000 4 defer;nr 00000 4 ack", control("aux log"));

    ASSERT_EQ("ok", control("aux defer 3"));
    // A third deferral uses up the attempts, so the read ends with 1003 and not with a status from
    // the AUX range.
    EXPECT_EQ(1003, memory().Read(handle, read.data(), 0, 4));
    ASSERT_EQ("ok", control("aux refuse 1"));
    EXPECT_EQ(4005, memory().Read(handle, read.data(), 0, 4));
    ASSERT_EQ("ok", control("aux timeout 1"));
    EXPECT_EQ(4003, memory().Write(handle, read.data(), 0x100, 4));
    EXPECT_EQ(L"Aux access failed: time out.", kvp().errorText(4003));
    ASSERT_EQ("ok", control("adl fail aux -8"));
    // Here the ADL call itself fails, so the status is 3000 - 8; the refusal and the time-out
    // above were AUX replies counted from 4000.
    EXPECT_EQ(2992, memory().Read(handle, read.data(), 0, 4));
    control("aux log");
    // Each fault is used up by the call it hit, and the connection works again without being
    // reopened.
    EXPECT_EQ(0, memory().Read(handle, read.data(), 0, 4));
}

TEST_F(DpAmd, OutputThatDisappearsMidTransfer)
{
    const int handle = connection(Memory);
    Bytes data(40, 0x5A);
    // The sink answers one piece and is gone: the first piece stays written.
    ASSERT_EQ("ok", control("aux vanish-after 1"));
    EXPECT_EQ(4003, memory().Write(handle, data.data(), 0x300, 40));
    // The second piece times out and ends the transfer, so the last 8 bytes are never sent.
    EXPECT_EQ("ok nw 00300 16 ack;nw 00310 16 timeout", control("aux log"));
    // 0x30f is the final byte of the piece that arrived, 0x310 the first of the one that did not.
    EXPECT_EQ("ok 5a 00", control("aux get 30f 2"));
    // Puts the sink back, so the next failure can only come from the removed display.
    ASSERT_EQ("ok", control("aux plug on"));
    // An output removed from the card is no longer a display the library knows.
    ASSERT_EQ("ok", control("display remove 0"));
    // The connection handle is still valid, which is why the status is ADL's -7 moved to 2993 and
    // not 13.
    EXPECT_EQ(2993, memory().Read(handle, data.data(), 0, 1));
    EXPECT_EQ(L"Invalid display index passed.", kvp().errorText(2993));
    EXPECT_EQ(0, devices());
}

TEST_F(DpAmd, I2cWritesAndReadsThroughDdcBlocks)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    const int handle = connection(Ddc, 0xA0);
    // The first byte selects register 0x10; the other three are stored from there on.
    const Bytes write = {0x10, 0x11, 0x22, 0x33};
    ASSERT_EQ(0, kvp().I2CWrite(handle, write.data(), 4));
    EXPECT_EQ("ok 11 22 33", control("i2c get 50 10 3"));
    // The count is 5 for 4 bytes of data because the address byte is sent and logged with them.
    EXPECT_EQ((std::vector<std::string>{"AuxAMDAPlugin: succeed to write 5 bytes: 0xA0 0x10 0x11 0x22 0x33 "}),
              LogLines::take());
    EXPECT_EQ(0, LogLines::lastContext());

    control("i2c log");
    const unsigned char reg = 0x10;
    Bytes read(3);
    ASSERT_EQ(0, kvp().I2CWriteThenRead(handle, &reg, 1, read.data(), 3));
    EXPECT_EQ((Bytes{0x11, 0x22, 0x33}), read);
    // The register write and the read are two separate transfers, each with its own stop; the
    // slave keeps the selected register between them.
    EXPECT_EQ("ok 50w:10:stop;50r:11 22 33:stop", control("i2c log"));
    const auto lines = LogLines::take();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("AuxAMDAPlugin: succeed to read 3 bytes: 0x11 0x22 0x33 ", lines[1]);

    // Long writes go in blocks of 131 bytes, each with the address byte first.
    Bytes longWrite(300, 0x01);
    longWrite[0] = 0x00;
    // 300 bytes are split into 131, 131 and 38, logged as 132, 132 and 39 with the address byte.
    ASSERT_EQ(0, kvp().I2CWrite(handle, longWrite.data(), 300));
    const auto blocks = LogLines::take();
    ASSERT_EQ(3u, blocks.size());
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of a long line.
    EXPECT_EQ(0u, blocks[0].rfind("AuxAMDAPlugin: succeed to write 132 bytes: 0xA0 0x00 0x01 ", 0));
    EXPECT_EQ(0u, blocks[1].rfind("AuxAMDAPlugin: succeed to write 132 bytes: 0xA0 0x01 ", 0));
    EXPECT_EQ(0u, blocks[2].rfind("AuxAMDAPlugin: succeed to write 39 bytes: 0xA0 0x01 ", 0));

    // The "i2c" protocol carries the I2C exports too; DDC stays on "ddc".
    int i2c = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, I2c, &i2c));
    ASSERT_EQ(0, kvp().SetProperty(i2c, 0, L"I2CAddress", L"0xA0"));
    EXPECT_EQ(0, kvp().I2CWrite(i2c, write.data(), 2));
    EXPECT_EQ(0, kvp().I2CRead(i2c, read.data(), 1));
    EXPECT_EQ(8, kvp().DDCSend(i2c, write.data(), 1));
    int memoryConnection = -1;
    ASSERT_EQ(0, kvp().AllocateConnection(0, Memory, &memoryConnection));
    // The memory protocol does not carry the I2C exports and answers with 8, while wrong arguments
    // on a ddc connection give 13.
    EXPECT_EQ(8, kvp().I2CWrite(memoryConnection, write.data(), 1));
    EXPECT_EQ(13, kvp().I2CWrite(handle, nullptr, 1));
    EXPECT_EQ(13, kvp().I2CWrite(handle, write.data(), 0));
}

TEST_F(DpAmd, I2cFailures)
{
    ASSERT_EQ("ok", control("i2c add registers 50"));
    const int handle = connection(Ddc, 0xA2);   // nobody at 0x51
    const Bytes write = {0x10, 0x11};
    // ADL answers a missing slave with its generic error, -1, so the status does not tell why the
    // transfer failed.
    EXPECT_EQ(2999, kvp().I2CWrite(handle, write.data(), 2));
    EXPECT_EQ((std::vector<std::string>{"AuxAMDPlugin: failed to write 3 bytes: 0xA2 0x10 0x11 "}), LogLines::take());
    Bytes read(2);
    EXPECT_EQ(2999, kvp().I2CRead(handle, read.data(), 2));
    // A failed read logs the count alone, whereas the failed write above also shows the bytes it
    // sent.
    EXPECT_EQ((std::vector<std::string>{"AuxAMDPlugin: failed to read 2 bytes: "}), LogLines::take());

    // A slave stretching the clock beyond the sink's patience: the AUX request times out.
    ASSERT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", L"0xA0"));
    ASSERT_EQ("ok", control("i2c stretch 50 400000"));
    EXPECT_EQ(2999, kvp().I2CRead(handle, read.data(), 2));
    // Ends the clock stretching, so the next read shows that the connection recovers.
    ASSERT_EQ("ok", control("i2c stretch 50 0"));
    EXPECT_EQ(0, kvp().I2CRead(handle, read.data(), 2));
    ASSERT_EQ("ok", control("adl fail ddc -10"));
    EXPECT_EQ(2990, kvp().I2CWrite(handle, write.data(), 2));
}

TEST_F(DpAmd, DdcMessagesBothWays)
{
    ASSERT_EQ("ok", control("i2c add ddc 37"));
    const int handle = connection(Ddc, 0x6E);
    const Bytes request = {0x51, 0x82, 0x01, 0x10, 0xAC};
    ASSERT_EQ(0, kvp().DDCSend(handle, request.data(), 5));
    EXPECT_EQ("ok 37w:51 82 01 10 ac:stop", control("i2c log"));

    // The reply comes in two block reads: its first two bytes, then the rest the length byte
    // announces (0x84: 7 bytes in all).
    ASSERT_EQ("ok", control("ddc reply 37 6e 84"));
    // Queued as a second reply because the two block reads are separate transfers, each of which
    // takes one reply.
    ASSERT_EQ("ok", control("ddc reply 37 02 00 10 00 ff"));
    Bytes reply(16);
    int received = 0;
    ASSERT_EQ(0, kvp().DDCReceive(handle, reply.data(), 16, &received));
    ASSERT_EQ(7, received);
    // The DDC/CI checksum of this message would be 0xA8; the final 0xFF comes through as sent,
    // since the bytes are handed on as received.
    EXPECT_EQ((Bytes{0x6E, 0x84, 0x02, 0x00, 0x10, 0x00, 0xFF}), Bytes(reply.begin(), reply.begin() + 7));
    EXPECT_EQ("ok 37r:6e 84:stop;37r:02 00 10 00 ff:stop", control("i2c log"));

    struct Case {
        unsigned char lengthByte;
        int length;
        int status;
        int received;
    };
    // The expected totals follow the length byte minus 0x7D: 0x84 gives 7, 0x7F gives 2, 0x7E
    // gives 1 and 0x7D gives 0. Two bytes are read before the total is known, so even a total of 1
    // needs room for two and reports two.
    const Case cases[] = {
        {0x84, 6, 13, 0},   // the caller's buffer is too small for 7 bytes
        {0x7D, 16, 15, 0},  // no reply announced
        {0x7E, 1, 13, 0},   // one byte announced, two read: they must fit
        {0x7E, 2, 0, 2},
        {0x7F, 16, 0, 2},
    };
    for (const Case& c : cases) {
        char command[32];
        std::snprintf(command, sizeof command, "ddc reply 37 6e %02x", c.lengthByte);
        ASSERT_EQ("ok", control(command));
        // One byte longer than the largest length passed, so the byte just past the caller's
        // length exists and can be checked for its filler.
        Bytes buffer(17, 0xEE);
        received = 0;
        EXPECT_EQ(c.status, kvp().DDCReceive(handle, buffer.data(), c.length, &received)) << int(c.lengthByte);
        EXPECT_EQ(c.received, received) << int(c.lengthByte);
        EXPECT_EQ(0xEE, buffer[static_cast<size_t>(c.length)]) << "nothing past the caller's length";
    }
    EXPECT_EQ(13, kvp().DDCReceive(handle, reply.data(), 16, nullptr));
}
