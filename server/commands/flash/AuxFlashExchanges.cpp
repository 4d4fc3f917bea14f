/*
 * Runs the flash operations over an AuxMailbox: each zeroes the reply area, writes a message body,
 * writes the length byte and then polls for the answer. The zeroing comes before the message so
 * that an earlier answer can't be taken for the new one. For an image write the chip buffer size
 * first gives a block limit, and each block is then announced, sent and acknowledged in one call
 * of transferBlock.
 */
#include "AuxFlashExchanges.h"

#include "FlashCrc.h"
#include "FlashRequests.h"

namespace CKavrel {
namespace {

// Both fields go as three bytes, high byte first, so 0xFF0000 becomes FF 00 00. The flag changes
// only the VARIANT type of these bytes, not their values.
BoardRequest checksumBody(uint32_t address, uint32_t size, bool allI4)
{
    BoardRequest body;
    body.i4(0x1C);
    for (const uint32_t field : {address, size})
        for (int shift = 16; shift >= 0; shift -= 8) {
            const auto byte = static_cast<uint8_t>(field >> shift);
            allI4 ? body.i4(byte) : body.ui1(byte);
        }
    return body;
}

// Needs at least four bytes; poll returns only replies of the requested count, which is five for
// both callers.
uint16_t valueOf(const FlashBytes& reply)
{
    return static_cast<uint16_t>((reply[2] << 8) | reply[3]);
}

void transferBlock(AuxMailbox& mailbox, const AuxBlockWrite& how, uint32_t address, const FlashBytes& data)
{
    const FlashBytes image = blockImage(address, data);
    mailbox.clearReplyArea();
    if (how.form == AuxBlockForm::programLines) {
        const uint16_t crc = flashCrc16(data.data(), data.size());
        BoardRequest body;
        body.i4(0x1A).field(address, 3).i4(0x0F).ui1(0).ui1(0).field(static_cast<uint32_t>(data.size()), 2).field(crc, 2);
        mailbox.writeBody(body);
    } else {
        mailbox.writeBody(fastWriteAnnouncement());
    }
    // The lines and frames reuse the addresses from 0x20000 on, so the message must be handed over
    // before the image is written.
    mailbox.handOver();
    if (how.form == AuxBlockForm::fastFrames)
        mailbox.writeFrames(image, static_cast<uint32_t>(how.splitSize));
    else
        mailbox.writeLines(image);
    mailbox.sleep(1);
    mailbox.awaitAck(1.0, how.verdict);
}

} // namespace

uint16_t auxFlashId(AuxMailbox& mailbox)
{
    mailbox.clearReplyArea();
    mailbox.writeBody(checksumBody(kFlashIdAddress, kFlashIdSize, true));
    mailbox.handOver();
    const auto reply = mailbox.poll({.count = 5, .status = 0x1C, .limit = 1.0});
    if (!reply)
        unexpectedCommandReply();
    return valueOf(*reply);
}

uint16_t auxChecksum(AuxMailbox& mailbox, uint32_t address, uint32_t size)
{
    mailbox.clearReplyArea();
    mailbox.writeBody(checksumBody(address, size, false));
    mailbox.sleep(1);
    mailbox.handOver();
    mailbox.sleep(250);
    const auto reply = mailbox.poll({.count = 5, .status = 0x1C, .limit = 5.0, .pause = 10});
    if (!reply)
        unexpectedCommandReply();
    return valueOf(*reply);
}

void auxErase(AuxMailbox& mailbox, uint16_t sector, double limitSeconds, const AckCheck& verdict)
{
    mailbox.sleep(500);
    mailbox.clearReplyArea();
    BoardRequest body;
    body.i4(0x19).field(sector, 2);
    mailbox.writeBody(body);
    mailbox.handOver();
    mailbox.awaitAck(limitSeconds, verdict);
}

unsigned long auxBlockLimit(const AuxBlockWrite& how)
{
    const bool frames = how.form == AuxBlockForm::fastFrames;
    const unsigned long slot = frames ? 256 : 16;
    // 512 bytes give 32 · 15 − 12 = 468 for lines and 2 · 255 − 12 = 498 for frames. A size below
    // one slot gives −12, so the result has to be signed for the test against 1.
    const long limit = static_cast<long>((how.chipBufferSize / slot) * (slot - 1)) - 12;
    if (how.chipBufferSize > 0x1000000 || limit < 1 || (how.form == AuxBlockForm::programLines && limit > 0xFFFF))
        refuseBlockSetting(L"ChipBufferSize", how.chipBufferSize);
    if (frames && how.splitSize < 16)
        refuseBlockSetting(L"FastFlashRawSplitSize", how.splitSize);
    return static_cast<unsigned long>(limit);
}

void auxWriteImage(AuxMailbox& mailbox, const FlashImage& image, const AuxBlockWrite& how,
                   const std::function<void(double)>& progress)
{
    const unsigned long limit = auxBlockLimit(how);
    forEachBlock(image, how.start, limit, how.holeByte,
                 [&](uint32_t address, const FlashBytes& data) { transferBlock(mailbox, how, address, data); }, progress);
}

} // namespace CKavrel
