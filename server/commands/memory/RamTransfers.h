// The board transfers of the RAM, NVRAM and legacy RAM commands over the user messenger: reads
// in blocks of one request each, the word-by-word read (request 0x06), and writes in blocks
// that skip the holes of the data array. Every transfer reports its progress on the
// transaction after each block.
#pragma once

#include "CommandRun.h"
#include "GenericCommandFeatureDefImp.h"
#include "MemoryData.h"

#include <cstdint>
#include <functional>

namespace CKavrel::memory {

// The request of one block of `count` bytes at `address`.
using BlockRequest = std::function<Request(std::uint32_t address, std::uint32_t count)>;

// `count` bytes from `address` on in blocks of at most `limit` bytes; each reply must be the
// request's command byte and the block's bytes. The data's lower bound is `address`.
SAFEARRAY* blockRead(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, std::uint32_t address,
                     std::uint32_t count, long limit, const BlockRequest& request);

// `count` bytes from the 16-bit `address` on, a word (request 0x06) at a time.
SAFEARRAY* wordRead(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, std::uint16_t address,
                    std::uint16_t count);

// Writes the data's runs of valid elements (holes are never written) from `address` on (the
// address of the data's first element) in blocks of at most `limit` bytes: the header of a
// block's address followed by the low byte of each element; each reply an acknowledgement.
// A block is sent up to `attempts` times while it fails.
void blockWrite(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, const DataView& data,
                std::uint32_t address, long limit, const BlockRequest& header, long attempts = 1);

// The reply of a block read: `count` + 1 elements led by the command byte.
void checkReadReply(const Reply& reply, std::uint8_t commandByte, std::uint32_t count);

// A 16-bit write of `count` bytes from `address` must end inside the 64 KiB: a write that ran
// past 0xFFFF would land at the bottom of the memory. "Invalid parameter value" otherwise.
void checkSixteenBitRange(std::uint32_t address, long count);

} // namespace CKavrel::memory
