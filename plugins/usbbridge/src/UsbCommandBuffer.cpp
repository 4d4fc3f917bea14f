/*
 * Assembles one board command in a fixed array: begin() starts it over, the append methods add
 * tokens, and finish() fills in the length, so it has to come last. Each append checks its room
 * first and throws EUSB with the buffer unchanged.
 */
#include "usbbridge/UsbCommandBuffer.h"

#include "usbbridge/EUSB.h"

#include <algorithm>
#include <cstring>

namespace CKavrel {

namespace {

constexpr uint8_t startToken = 0x00;
constexpr uint8_t stopToken = 0xC0;
constexpr uint8_t writeToken = 0x80;
constexpr uint8_t readToken = 0x40;
constexpr size_t headerSize = 3;

} // namespace

void UsbCommandBuffer::begin(BridgeCommand command)
{
    m_bytes[2] = static_cast<uint8_t>(command);
    m_used = headerSize;
}

void UsbCommandBuffer::requireRoom(size_t count) const
{
    // Subtracting is sound because m_used never passes capacity, and it avoids a sum that could
    // wrap.
    if (count > capacity - m_used)
        throw EUSB(kvp::InvalidParameter);
}

void UsbCommandBuffer::appendByte(uint8_t value)
{
    requireRoom(1);
    m_bytes[m_used++] = value;
}

void UsbCommandBuffer::appendStart()
{
    appendByte(startToken);
}

void UsbCommandBuffer::appendStop()
{
    appendByte(stopToken);
}

void UsbCommandBuffer::appendWrite(const uint8_t* bytes, size_t count)
{
    // Counts the data and its token bytes: 64 bytes need two tokens, 64 + 1 + 1 = 66.
    requireRoom(count + count / maxTokenCount + 1);
    while (count > 0) {
        const size_t part = std::min(count, maxTokenCount);
        m_bytes[m_used++] = static_cast<uint8_t>(writeToken | part);
        std::memcpy(m_bytes + m_used, bytes, part);
        m_used += static_cast<uint32_t>(part);
        bytes += part;
        count -= part;
    }
}

void UsbCommandBuffer::appendRead(size_t count)
{
    requireRoom(count / maxTokenCount + 1);
    while (count > 0) {
        const size_t part = std::min(count, maxTokenCount);
        m_bytes[m_used++] = static_cast<uint8_t>(readToken | part);
        count -= part;
    }
}

void UsbCommandBuffer::finish()
{
    // The length leaves out its own two bytes and goes high byte first: 8 bytes used give 00 06.
    const uint32_t length = m_used - 2;
    m_bytes[0] = static_cast<uint8_t>(length >> 8);
    m_bytes[1] = static_cast<uint8_t>(length);
}

} // namespace CKavrel
