// The command buffers the bridge plug-ins send, built into a caller's buffer.
#pragma once

#include "usbbridge/UsbCommandBuffer.h"

namespace CKavrel {

// Start, the address written with bit 0 clear, the data, stop.
void buildWrite(UsbCommandBuffer& buffer, uint8_t address, const uint8_t* data, size_t count);
// Start, the address with bit 0 set, a read of count bytes, stop.
void buildRead(UsbCommandBuffer& buffer, uint8_t address, size_t count);
// The write, a repeated start and the read in one sequence.
void buildWriteThenRead(UsbCommandBuffer& buffer, uint8_t address, const uint8_t* data,
                        size_t writeCount, size_t readCount);
void buildDdcRead(UsbCommandBuffer& buffer, uint8_t address);
void buildSpeedQuery(UsbCommandBuffer& buffer);
void buildSpeedSelect(UsbCommandBuffer& buffer, uint8_t index);

// A DDC/CI reply: at least 2 bytes, the second the length byte 0x80 + (count - 3).
bool isDdcReply(const uint8_t* reply, size_t count);

} // namespace CKavrel
