// Programming flash through the chip buffer, a RAM area of the chip: a block is loaded into the
// buffer in requests [0x13, B15..8, B7..0, data...] of at most the messenger's receive limit,
// each acknowledged, then programmed by [0x1A, F23..0, 0x0F, B15..0, N15..0, CRC15..0], which the
// board acknowledges only when the buffer's CRC-16 matches.
#pragma once

#include "BoardBytes.h"
#include "FlashImage.h"

#include <functional>

namespace CKavrel {

struct ChipBuffer {
    unsigned long address = 0x1000;
    unsigned long size = 0x1000;
};

// Loads the bytes into the chip buffer from `bufferAddress` on, in pieces of at most
// `maxReceive` − 3 bytes, and returns their flash CRC-16. A receive limit below 4 is refused.
uint16_t loadChipBuffer(const BoardExchange& exchange, const FlashBytes& bytes, uint16_t bufferAddress,
                        long maxReceive, const AckCheck& check = {});

// Programs `count` bytes of the chip buffer at `bufferAddress` into flash at `flashAddress`.
void programFromChipBuffer(const BoardExchange& exchange, uint32_t flashAddress, uint16_t bufferAddress,
                           uint16_t count, uint16_t crc, const AckCheck& check = {});

// The whole write of an image at its lower bound + `offset`: blocks of at most the buffer's
// size, each loaded and programmed; holes inside a block go as 0xFF. A buffer address above
// 0xFFFF is refused before anything is sent, a block above 0xFFFFFF when it is reached, a
// buffer size of 0 or above 65535 at once. `progress` gets the share done after each block.
void writeThroughChipBuffer(const BoardExchange& exchange, const FlashImage& image, uint32_t offset,
                            const ChipBuffer& buffer, long maxReceive, const std::function<void(double)>& progress,
                            const AckCheck& check = {});

} // namespace CKavrel
