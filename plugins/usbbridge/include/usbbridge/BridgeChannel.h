// What a bridge object offers the command protocol: sending a finished command buffer to the
// out pipe and reading one reply packet from the in pipe.
#pragma once

#include "usbbridge/UsbCommandBuffer.h"

namespace CKavrel {

class BridgeChannel {
public:
    static constexpr size_t packetSize = 64;

    virtual ~BridgeChannel() = default;

    // A transfer's command; throws the bridge's write status unless it went out whole.
    virtual void sendCommand(const UsbCommandBuffer& buffer) = 0;
    // A speed query or selection; by default sent as a transfer's command is.
    virtual void sendSetting(const UsbCommandBuffer& buffer) { sendCommand(buffer); }
    // One packet of up to packetSize bytes: the count received, 0 or less when the read failed
    // or timed out.
    virtual int readPacket(uint8_t* packet) = 0;
    // The reply that confirms a command without reads.
    virtual void readStatus() = 0;
};

// Reads reply packets until the last one, copying at most capacity payload bytes to the
// destination; returns the count copied. Throws EUSB: 18 for a failed read or a malformed or
// oversized packet, 19 for a packet that reports a NACK.
size_t readReply(BridgeChannel& channel, size_t capacity, uint8_t* destination);

// One packet that must be the last one; its payload is ignored.
void readStatusPacket(BridgeChannel& channel);

} // namespace CKavrel
