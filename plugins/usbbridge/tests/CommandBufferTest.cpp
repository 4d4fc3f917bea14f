// The command buffers of every transfer, token by token.
#include "usbbridge/BridgeCommands.h"
#include "usbbridge/EUSB.h"

#include <gtest/gtest.h>

#include <vector>

using namespace CKavrel;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes contents(const UsbCommandBuffer& buffer)
{
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

Bytes counting(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. A call that
// throws nothing gives 0.
int statusOf(void (*call)(UsbCommandBuffer&))
{
    UsbCommandBuffer buffer;
    try {
        call(buffer);
    } catch (const EUSB& e) {
        return e.status();
    }
    return 0;
}

} // namespace

TEST(CommandBuffer, WriteSequenceCarriesTheAddressInATokenOfItsOwn)
{
    const Bytes data{0x51, 0x82, 0x01, 0x10, 0xAC};
    UsbCommandBuffer buffer;
    buildWrite(buffer, 0x6F, data.data(), data.size());   // bit 0 is cleared for a write
    // The length 0x0B counts the 11 bytes after the length field. 0x81 is a write token for the
    // single address byte, 0x85 one for the five data bytes, and 0xC0 the stop.
    EXPECT_EQ((Bytes{0x00, 0x0B, 0x00, 0x00, 0x81, 0x6E, 0x85, 0x51, 0x82, 0x01, 0x10, 0xAC, 0xC0}),
              contents(buffer));
}

TEST(CommandBuffer, WriteTokensHoldAtMost63Bytes)
{
    struct Case {
        size_t count;
        std::vector<size_t> tokenSizes;
    };
    for (const Case& c : {Case{63, {63}}, Case{64, {63, 1}}, Case{127, {63, 63, 1}}}) {
        const Bytes data = counting(c.count);
        UsbCommandBuffer buffer;
        buildWrite(buffer, 0x80, data.data(), data.size());
        const Bytes bytes = contents(buffer);
        size_t at = 6;   // after length, code, start and the address token
        ASSERT_EQ(0x81, bytes[4]);
        // Steps from token to token. For 64 bytes, 0xBF (0x80 | 63) stands at 6, 0x81 at 70 and
        // the stop at 72, which makes 73 bytes in all.
        for (size_t size : c.tokenSizes) {
            EXPECT_EQ(0x80 | size, bytes[at]) << c.count;
            at += 1 + size;
        }
        EXPECT_EQ(0xC0, bytes[at]);
        EXPECT_EQ(at + 1, bytes.size());
        EXPECT_EQ(bytes.size() - 2, static_cast<size_t>(bytes[0] << 8 | bytes[1]));
    }
}

TEST(CommandBuffer, ReadAndCombinedSequences)
{
    UsbCommandBuffer buffer;
    // The address gets bit 0 set for a read, 0x80 becoming 0x81, and 0x7C is the read token for 60
    // bytes (0x40 | 0x3C).
    buildRead(buffer, 0x80, 60);
    EXPECT_EQ((Bytes{0x00, 0x06, 0x00, 0x00, 0x81, 0x81, 0x7C, 0xC0}), contents(buffer));

    // The buffer is used again without clearing, so each build must start it over. Reading 64
    // bytes takes two tokens, 0x7F for 63 and 0x41 for 1, after the second start and the read
    // address.
    const Bytes data{0x10};
    buildWriteThenRead(buffer, 0xA0, data.data(), data.size(), 64);
    EXPECT_EQ((Bytes{0x00, 0x0C, 0x00, 0x00, 0x81, 0xA0, 0x81, 0x10, 0x00, 0x81, 0xA1, 0x7F, 0x41, 0xC0}),
              contents(buffer));

    buildDdcRead(buffer, 0x6E);
    EXPECT_EQ((Bytes{0x00, 0x02, 0x03, 0x6F}), contents(buffer));
    buildSpeedQuery(buffer);
    EXPECT_EQ((Bytes{0x00, 0x01, 0x01}), contents(buffer));
    buildSpeedSelect(buffer, 2);
    EXPECT_EQ((Bytes{0x00, 0x02, 0x02, 0x02}), contents(buffer));
}

TEST(CommandBuffer, AnAppendWithoutRoomFailsWithStatus4AndAppendsNothing)
{
    // Beside the header, start, address and stop, 16384 bytes hold 16121 data bytes in 256 tokens.
    EXPECT_EQ(0, statusOf([](UsbCommandBuffer& buffer) {
                  const Bytes data(16121);
                  buildWrite(buffer, 0x80, data.data(), data.size());
              }));
    // One byte more still fits as data, since 16122 + 256 tokens fill the 16378 bytes left after
    // header, start and address. It is the stop that finds no room.
    EXPECT_EQ(4, statusOf([](UsbCommandBuffer& buffer) {
                  const Bytes data(16122);
                  buildWrite(buffer, 0x80, data.data(), data.size());
              }));
    UsbCommandBuffer buffer;
    buffer.begin(BridgeCommand::I2cSequence);
    // These bytes take 254 tokens, so 16257 of 16384 are used and 127 are left, too few for the
    // read tokens below.
    const Bytes data(16000);
    buffer.appendWrite(data.data(), data.size());
    const size_t used = buffer.size();
    EXPECT_THROW(buffer.appendRead(200 * 63), EUSB);
    EXPECT_EQ(used, buffer.size());
}

TEST(DdcReplyCheck, TheLengthByteMustMatchTheCount)
{
    // The low bits of the second byte count the data, and three more bytes surround it: 0x82 fits
    // 5 bytes, while 0x83 would need 6. A single byte has no length to compare.
    const Bytes good{0x6E, 0x82, 0x01, 0x02, 0x00};
    EXPECT_TRUE(isDdcReply(good.data(), good.size()));
    const Bytes bad{0x6E, 0x83, 0x01, 0x02, 0x00};
    EXPECT_FALSE(isDdcReply(bad.data(), bad.size()));
    EXPECT_FALSE(isDdcReply(good.data(), 1));
}
