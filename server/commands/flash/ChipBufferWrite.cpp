/*
 * Writes an image to flash block by block, sending each block into the RAM buffer in pieces and
 * then programming it from there. The CRC gathered while loading goes into the programming
 * request, so it covers the bytes as sent, filled holes included. The blocks share one buffer
 * address, so each must be programmed before the next is loaded. A failed acknowledgement throws
 * and leaves the remaining blocks unsent.
 */
#include "ChipBufferWrite.h"

#include "FlashCrc.h"
#include "FlashErrors.h"

#include <algorithm>

namespace CKavrel {

uint16_t loadChipBuffer(const BoardExchange& exchange, const FlashBytes& bytes, uint16_t bufferAddress,
                        long maxReceive, const AckCheck& check)
{
    if (maxReceive < 4)
        refuseBlockSetting(L"MaxReceiveSize", static_cast<unsigned long>(maxReceive));
    // Three bytes of each request are the command and the buffer address. With a limit of 64 a
    // piece holds 61 bytes, and a block of 4096 bytes takes 68 requests, the last one carrying 9.
    const size_t piece = static_cast<size_t>(maxReceive - 3);
    FlashCrc16 crc;
    uint16_t address = bufferAddress;
    for (size_t done = 0; done < bytes.size();) {
        const size_t count = std::min(piece, bytes.size() - done);
        BoardRequest request;
        request.i4(0x13).field(address, 2);
        for (size_t i = done; i < done + count; ++i) {
            request.ui1(bytes[i]);
            crc.add(bytes[i]);
        }
        checkAck(exchangeBytes(exchange, request), check);
        address = static_cast<uint16_t>(address + count);
        done += count;
    }
    return crc.value();
}

void programFromChipBuffer(const BoardExchange& exchange, uint32_t flashAddress, uint16_t bufferAddress,
                           uint16_t count, uint16_t crc, const AckCheck& check)
{
    BoardRequest request;
    request.i4(0x1A).field(flashAddress, 3).ui1(0x0F).field(bufferAddress, 2).field(count, 2).field(crc, 2);
    checkAck(exchangeBytes(exchange, request), check);
}

void writeThroughChipBuffer(const BoardExchange& exchange, const FlashImage& image, uint32_t offset,
                            const ChipBuffer& buffer, long maxReceive, const std::function<void(double)>& progress,
                            const AckCheck& check)
{
    // The buffer address and the byte count travel in two-byte fields, hence both 0xFFFF bounds.
    if (buffer.address > 0xFFFF)
        throw ECommand(errors::commandSourceTooFar);
    if (buffer.size == 0 || buffer.size > 0xFFFF)
        refuseBlockSetting(L"ChipBufferSize", buffer.size);
    const uint32_t start = offset + static_cast<uint32_t>(image.lowerBound());
    long position = 0;
    while (position < image.count()) {
        // The address check comes before the holes are skipped, as the board counts it.
        if (start + static_cast<uint32_t>(position) > 0xFFFFFF)
            throw ECommand(errors::commandDestinationTooFar);
        const auto block = nextBlock(image, position, buffer.size);
        if (!block)
            break;
        // The block position counts from the image's first element: with lower bound 0x100 and
        // offset 0x8000, position 0x20 lands at 0x8120.
        const uint32_t address = start + static_cast<uint32_t>(block->first);
        if (address > 0xFFFFFF)
            throw ECommand(errors::commandDestinationTooFar);
        const auto bufferAddress = static_cast<uint16_t>(buffer.address);
        const uint16_t crc = loadChipBuffer(exchange, blockBytes(image, *block, 0xFF), bufferAddress, maxReceive, check);
        programFromChipBuffer(exchange, address, bufferAddress, static_cast<uint16_t>(block->count), crc, check);
        // Elements skipped before the block count as done too, so progress follows the position in
        // the image and not the bytes sent.
        position = block->first + block->count;
        if (progress)
            progress(static_cast<double>(position) / static_cast<double>(image.count()));
    }
}

} // namespace CKavrel
