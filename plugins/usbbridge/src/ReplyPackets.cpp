/*
 * Reassembles a bridge reply from packets whose first byte holds the kind in its top two bits and
 * the payload size in the low six. Data replies are gathered until a packet marked last, while a
 * status reply must be a single such packet. Failures leave as EUSB.
 */
#include "usbbridge/BridgeChannel.h"

#include "usbbridge/EUSB.h"

#include <cstring>

namespace CKavrel {

namespace {

enum class PacketKind { More, Last, Nack };

PacketKind kindOf(uint8_t header)
{
    switch (header >> 6) {
    case 1:
        return PacketKind::Last;
    case 2:
        return PacketKind::Nack;
    // Values 0 and 3 both mean that more packets follow.
    default:
        return PacketKind::More;
    }
}

size_t payloadCount(uint8_t header)
{
    return header & 0x3F;
}

// One packet read; a failed read or an empty one throws 18.
size_t readOnePacket(BridgeChannel& channel, uint8_t* packet)
{
    const int received = channel.readPacket(packet);
    if (received <= 0)
        throw EUSB(UsbReadFailed);
    return static_cast<size_t>(received);
}

} // namespace

size_t readReply(BridgeChannel& channel, size_t capacity, uint8_t* destination)
{
    size_t total = 0;
    for (;;) {
        uint8_t packet[BridgeChannel::packetSize];
        const size_t received = readOnePacket(channel, packet);
        const PacketKind kind = kindOf(packet[0]);
        if (kind == PacketKind::Nack)
            throw EUSB(UsbNack);
        const size_t count = payloadCount(packet[0]);
        // Header 0x45 means last with 5 payload bytes, so exactly 6 bytes must have arrived.
        // Checking against the remaining capacity before the copy keeps memcpy inside the
        // destination; received is at least 1, so the subtraction cannot wrap.
        if (received - 1 > capacity || received - 1 != count)
            throw EUSB(UsbReadFailed);
        if (count > 0) {
            std::memcpy(destination, packet + 1, count);
            destination += count;
        }
        total += count;
        capacity -= count;
        if (kind == PacketKind::Last)
            return total;
    }
}

void readStatusPacket(BridgeChannel& channel)
{
    uint8_t packet[BridgeChannel::packetSize];
    readOnePacket(channel, packet);
    const PacketKind kind = kindOf(packet[0]);
    if (kind == PacketKind::Nack)
        throw EUSB(UsbNack);
    if (kind != PacketKind::Last)
        throw EUSB(UsbReadFailed);
}

} // namespace CKavrel
