/*
 * Turns bus operations into finished command buffers. Each builder calls begin, appends its
 * payload in bus order and ends with finish, which writes the length field, so a buffer is ready
 * to send only once the builder returns. An append that lacks room throws and leaves the buffer
 * unfinished.
 */
#include "usbbridge/BridgeCommands.h"

namespace CKavrel {

namespace {

// Sets or clears bit 0 whatever the caller passed: 0x6E becomes 0x6F for a read, and 0x6F becomes
// 0x6E for a write.
void appendAddress(UsbCommandBuffer& buffer, uint8_t address, bool read)
{
    const uint8_t byte = read ? static_cast<uint8_t>(address | 1) : static_cast<uint8_t>(address & 0xFE);
    buffer.appendWrite(&byte, 1);
}

} // namespace

void buildWrite(UsbCommandBuffer& buffer, uint8_t address, const uint8_t* data, size_t count)
{
    buffer.begin(BridgeCommand::I2cSequence);
    buffer.appendStart();
    appendAddress(buffer, address, false);
    buffer.appendWrite(data, count);
    buffer.appendStop();
    buffer.finish();
}

void buildRead(UsbCommandBuffer& buffer, uint8_t address, size_t count)
{
    buffer.begin(BridgeCommand::I2cSequence);
    buffer.appendStart();
    appendAddress(buffer, address, true);
    buffer.appendRead(count);
    buffer.appendStop();
    buffer.finish();
}

void buildWriteThenRead(UsbCommandBuffer& buffer, uint8_t address, const uint8_t* data,
                        size_t writeCount, size_t readCount)
{
    buffer.begin(BridgeCommand::I2cSequence);
    buffer.appendStart();
    appendAddress(buffer, address, false);
    buffer.appendWrite(data, writeCount);
    // A second start with no stop before it keeps the bus held between the write and the read.
    buffer.appendStart();
    appendAddress(buffer, address, true);
    buffer.appendRead(readCount);
    buffer.appendStop();
    buffer.finish();
}

void buildDdcRead(UsbCommandBuffer& buffer, uint8_t address)
{
    buffer.begin(BridgeCommand::DdcRead);
    // No byte count is sent, so the reply's size is known only from its packets.
    buffer.appendByte(static_cast<uint8_t>(address | 1));
    buffer.finish();
}

void buildSpeedQuery(UsbCommandBuffer& buffer)
{
    buffer.begin(BridgeCommand::SpeedQuery);
    buffer.finish();
}

void buildSpeedSelect(UsbCommandBuffer& buffer, uint8_t index)
{
    buffer.begin(BridgeCommand::SpeedSelect);
    buffer.appendByte(index);
    buffer.finish();
}

bool isDdcReply(const uint8_t* reply, size_t count)
{
    // 125 is 0x80 - 3, so an 11-byte reply needs 11 + 125 = 136 = 0x88 as its second byte.
    return count >= 2 && reply[1] == static_cast<uint8_t>(count + 125);
}

} // namespace CKavrel
