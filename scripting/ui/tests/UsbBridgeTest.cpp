// The bridge connection of the USB page over a scripted driver: the speed request, the reply
// table, and each failure with its text and what was given back.
#include "ScriptedEzUsbDriver.h"

#include <PinTable.h>
#include <UsbBridge.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using uitest::EzUsbRecord;
using uitest::parseEzUsbScript;

// The bridge takes ownership of the driver, but the driver keeps the record's address, so the
// record has to be declared before the bridge and outlive it.
std::unique_ptr<CKavrel::EzUsbDriver> scripted(const std::string& script, EzUsbRecord& record)
{
    return std::make_unique<uitest::ScriptedEzUsbDriver>(parseEzUsbScript(script), &record);
}

TEST(UsbBridge, AsksForTheSpeedsOnItsPipeAndGivesThePipeBack)
{
    EzUsbRecord record;
    {
        // The inner block destroys the bridge while the record still lives; the release and the
        // close checked below are expected from that destruction.
        I2cBridge bridge(scripted("pipes=4;pipe=1;reply=01 02 03 2C 01 2C 01 96 00", record));
        bridge.Write({0x00, 0x01, 0x01});
        uint8_t reply[64];
        EXPECT_EQ(bridge.Read(reply), 9);
        // Four pipes make two pairs, so write pipe 1 is read back on pipe 1 + 2 = 3.
        EXPECT_EQ(record.readPipe, 3);  // write pipe + pair count
    }
    EXPECT_EQ(record.written, (std::vector<uint8_t>{0x00, 0x01, 0x01}));
    EXPECT_EQ(record.released, 1);
    EXPECT_TRUE(record.closed);
}

// Each row makes the constructor throw. The destructor of a bridge that was not fully built does
// not run, so whatever was opened must be given back on the way out of the constructor.
TEST(UsbBridge, FailuresCarryTheirTextsAndCloseWhatWasOpened)
{
    struct Case
    {
        const char* script;
        const char* text;
        // The pipe number the record must hold afterwards. With four pipes there are two pairs, 0
        // and 1, so pipe 2 is refused, yet it is still expected to be released.
        int released;
    } cases[] = {
        {"device=0", "Could not connect to USB device.  ", -1},
        {"info=0", "", -1},
        {"pipes=3", "Could not retrieve pipe information from the USB device.  ", -1},
        {"free=0", "Could not connect to a free pipe on the USB device.  ", -1},
        {"pipes=4;pipe=2", "Invalid pipe number.  ", 2},
        {"pipes=4;pipe=-1", "Invalid pipe number.  ", -1},
        {"pipes=0", "Invalid pipe number.  ", 0},
    };
    for (const Case& c : cases)
    {
        EzUsbRecord record;
        try
        {
            I2cBridge bridge(scripted(c.script, record));
            ADD_FAILURE() << c.script << " opened";
        }
        catch (const UsbBridgeFailure& failure)
        {
            EXPECT_STREQ(failure.what(), c.text) << c.script;
        }
        EXPECT_EQ(record.released, c.released) << c.script;
        // Comparing with opened instead of true lets one check serve the rows that got a device
        // and those that did not.
        EXPECT_EQ(record.closed, record.opened) << c.script;
    }
    EzUsbRecord record;
    I2cBridge bridge(scripted("write=0;read=0", record));
    // The inner handler checks the text and rethrows, because EXPECT_THROW has to see the
    // exception itself to check its type.
    EXPECT_THROW(
        try { bridge.Write({0x00, 0x01, 0x01}); } catch (const UsbBridgeFailure& failure) {
            EXPECT_STREQ(failure.what(), "Could not write to USB device.  ");
            throw;
        },
        UsbBridgeFailure);
    uint8_t reply[64];
    // A failed read is reported by the return value -1, unlike the failed write above, which
    // throws.
    EXPECT_EQ(bridge.Read(reply), -1);
}

// Byte 1 is the current index, byte 2 the count, then each speed takes two bytes in kHz, low byte
// first: 2C 01 is 0x012C = 300, given as 300000 Hz. In the third row the count says 5 but three
// bytes follow, so one speed is read and the lone 96 is dropped.
TEST(UsbBridge, SpeedReplyTable)
{
    struct Case
    {
        std::vector<uint8_t> reply;
        std::vector<unsigned> hz;
        int current;
    } cases[] = {
        {{0x01, 0x02, 0x03, 0x2C, 0x01, 0x2C, 0x01, 0x96, 0x00}, {300000, 300000, 150000}, 2},
        {{0x01, 0x00, 0x00}, {}, -1},                          // count 0: an empty list
        {{0x01, 0x00, 0x05, 0x2C, 0x01, 0x96}, {300000}, 0},   // count beyond the bytes received
        {{0x01, 0x07, 0x01, 0x64, 0x00}, {100000}, -1},        // current beyond the entries
        {{0x01, 0x00}, {}, -1},                                // short reply
    };
    for (const Case& c : cases)
    {
        SpeedReply speeds = ParseSpeedReply(c.reply.data(), static_cast<int>(c.reply.size()));
        EXPECT_EQ(speeds.hz, c.hz) << c.reply.size();
        EXPECT_EQ(speeds.current, c.current) << c.reply.size();
    }
}

// Every reply of up to 64 bytes parses without reading past what was received.
TEST(UsbBridge, MutatedRepliesParseWithinTheirBytes)
{
    // A fixed seed repeats the same 2000 replies on each run, so a failure can be reproduced.
    uint32_t seed = 46;
    for (int round = 0; round < 2000; ++round)
    {
        seed = seed * 1103515245u + 12345u;
        // Lengths run from 0 to 64, so empty replies and ones shorter than the three header bytes
        // occur too.
        const int count = static_cast<int>(seed >> 16) % 65;
        std::vector<uint8_t> reply(static_cast<size_t>(count));
        for (uint8_t& byte : reply)
        {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        SpeedReply speeds = ParseSpeedReply(reply.data(), count);
        // Three header bytes and two per speed must fit in the reply: 6 bytes allow one speed (5),
        // not two (7). The max lets replies under three bytes pass with an empty list.
        EXPECT_LE(3 + 2 * speeds.hz.size(), static_cast<size_t>(std::max(count, 3)));
        // For an empty list this demands a negative current index.
        EXPECT_LT(speeds.current, static_cast<int>(speeds.hz.size()));
    }
}

TEST(PinTable, MappingsAndConflictTexts)
{
    // Index 0 stands for "unused", so the list sizes count it besides the pins. The output checks
    // jump from pin 9 at index 9 to pin 16 at index 10.
    EXPECT_EQ(PinOfIndex(SclIn, 1), 2);
    EXPECT_EQ(PinOfIndex(SdaIn, 14), 15);
    EXPECT_EQ(PinOfIndex(SclOut, 10), 16);
    EXPECT_EQ(PinOfIndex(SdaOut, 11), 17);
    EXPECT_EQ(IndexOfPin(SdaIn, 16), 0);  // not an input pin: "unused"
    EXPECT_EQ(IndexOfPin(SdaOut, 9), 9);
    EXPECT_EQ(PinListSize(SclIn), 15);
    EXPECT_EQ(PinListSize(SclOut), 12);

    // Takes pin numbers and stores list indexes, in the order the index array expects; pin 0
    // leaves the signal unused.
    auto state = [](int sclIn, int sclOut, int sdaIn, int sdaOut) {
        PinState pins;
        pins.index = {IndexOfPin(SclIn, sclIn), IndexOfPin(SclOut, sclOut), IndexOfPin(SdaIn, sdaIn),
                      IndexOfPin(SdaOut, sdaOut)};
        return pins;
    };
    struct Case
    {
        PinState pins;
        const char* text;
    } cases[] = {
        {state(15, 17, 11, 9), ""},
        {state(3, 0, 0, 3),
         "The following pin conflicts were detected:\n- multiple signals assigned to pin 3\n\n"
         "Please fix this error before continuing."},
        {state(2, 2, 5, 5),
         "The following pin conflicts were detected:\n- multiple signals assigned to pin 2\n"
         "- multiple signals assigned to pin 5\n\nPlease fix these errors before continuing."},
        {state(4, 4, 0, 4),
         "The following pin conflicts were detected:\n- multiple signals assigned to pin 4\n\n"
         "Please fix this error before continuing."},
        {state(0, 0, 11, 9), ""},
    };
    // Unused signals do not conflict with each other, three signals on pin 4 give a single line,
    // and two shared pins switch the closing sentence to the plural.
    for (const Case& c : cases)
        EXPECT_STREQ(static_cast<const char*>(PinConflictText(c.pins)), c.text);
}

} // namespace
