// The flash requests over the board protocol besides the chip-buffer write, one implementation
// each for the flash commands and the typed flash features:
//   [0x1C, A23..0, S23..0]  the board's CRC-16 of S bytes at A (FF0000/200000: manufacturer, id)
//   [0x19, S15..0]          erase sector S, 0xFFFF the whole flash
//   [0x1B, A23..0, n]       read n bytes at A
#pragma once

#include "BoardBytes.h"

#include <functional>

namespace CKavrel {

// The request for the id: the CRC request of FF0000/200000.
inline constexpr uint32_t kFlashIdAddress = 0xFF0000;
inline constexpr uint32_t kFlashIdSize = 0x200000;

struct ChecksumRequest {
    bool allI4 = false;      // every element VT_I4 (the id request of the commands)
    bool checkEcho = true;   // byte 0 must be 0x1C, else "ACK not received from the board"
};

// The 16-bit value of a reply of exactly three elements (bytes 1 and 2), else "Unexpected
// command reply".
uint16_t flashChecksum(const BoardExchange& exchange, uint32_t address, uint32_t size, const ChecksumRequest& how = {});

void eraseFlash(const BoardExchange& exchange, uint16_t sector, const AckCheck& check = {});

// `size` bytes from `address` on, in requests of at most min(maxSend, 255) − 1 bytes, each
// reply of n + 1 elements led by 0x1B (else "Unexpected command reply") copied as it came into
// an array whose lower bound is the address. A send limit below 2 is refused.
SAFEARRAY* readFlash(const BoardExchange& exchange, uint32_t address, uint32_t size, long maxSend,
                     const std::function<void(double)>& progress);

} // namespace CKavrel
