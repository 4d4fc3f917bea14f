/*
 * Moves messages and block images into the mailbox memory and polls the answers there, through one
 * accessor that is checked for null at each access. writeBody stores the body size that handOver
 * turns into the length byte, so the two must run in that order. awaitAck builds on poll and turns
 * a missing acknowledgement into an error.
 */
#include "AuxMailbox.h"

#include "ChainLinks.h"

#include <algorithm>

namespace CKavrel {

AuxMailbox::AuxMailbox(IKV_MemoryAccessor* memory, IKV_Transaction* transaction, WaitClock clock)
    : m_memory(memory), m_transaction(transaction), m_clock(std::move(clock))
{
}

IKV_MemoryAccessor* AuxMailbox::memory()
{
    if (!m_memory)
        _com_issue_error(E_POINTER);
    return m_memory;
}

void AuxMailbox::write(uint32_t address, const BoardRequest& values)
{
    const ArrayHolder array = values.array();
    IKV_MemoryAccessor* accessor = memory();
    chain::check(accessor->Write(m_transaction, static_cast<long>(address), array.get()), accessor, IID_IKV_MemoryAccessor);
}

void AuxMailbox::clearReplyArea()
{
    BoardRequest zeros;
    for (int i = 0; i < 16; ++i)
        zeros.i4(0);
    write(replyArea, zeros);
}

// The body is taken by value, so the checksum is added to a copy. For an erase of sector 0xFFFF,
// three bytes plus the checksum make 4 and L is 5; 5 + 0x19 + 0xFF + 0xFF = 0x21C then leaves 0x1C
// as the checksum.
void AuxMailbox::writeBody(BoardRequest body, bool withLength)
{
    m_bodySize = body.size() + 1;
    unsigned sum = withLength ? static_cast<unsigned>(m_bodySize + 1) : 0;
    for (const uint8_t byte : body.lowBytes())
        sum += byte;
    body.ui2(static_cast<uint16_t>(sum & 0xFF));
    write(lengthByte + 1, body);
}

void AuxMailbox::handOver()
{
    BoardRequest length;
    length.i4(static_cast<long>(m_bodySize + 1));
    write(lengthByte, length);
}

void AuxMailbox::writeLines(const FlashBytes& image)
{
    // An image of 40 bytes goes as 15, 15 and 10 bytes at 0x20001, 0x20011 and 0x20021. Each
    // length byte follows its line, so the line is already complete when its length appears. An
    // empty image writes nothing.
    for (size_t k = 0; 15 * k < image.size(); ++k) {
        const size_t first = 15 * k;
        const size_t count = std::min<size_t>(15, image.size() - first);
        BoardRequest piece;
        piece.bytes(FlashBytes(image.begin() + static_cast<long>(first), image.begin() + static_cast<long>(first + count)));
        write(lengthByte + 1 + 16 * static_cast<uint32_t>(k), piece);
        BoardRequest length;
        length.i4(static_cast<long>(count));
        write(lengthByte + 16 * static_cast<uint32_t>(k), length);
    }
}

void AuxMailbox::writeFrames(const FlashBytes& image, uint32_t splitSize)
{
    const auto writeRuns = [this](uint32_t address, const FlashBytes& bytes) {
        for (size_t done = 0; done < bytes.size(); done += 16) {
            const size_t count = std::min<size_t>(16, bytes.size() - done);
            BoardRequest run;
            run.bytes(FlashBytes(bytes.begin() + static_cast<long>(done), bytes.begin() + static_cast<long>(done + count)));
            write(address + static_cast<uint32_t>(done), run);
        }
    };
    uint32_t slot = lengthByte;
    // The split size must not be zero, since the loop advances by it; auxBlockLimit refuses frame
    // sizes below 16.
    for (size_t first = 0; first < image.size(); first += splitSize) {
        const size_t count = std::min<size_t>(splitSize, image.size() - first);
        FlashBytes piece(image.begin() + static_cast<long>(first), image.begin() + static_cast<long>(first + count));
        // With a split size of 255, a piece of 241 bytes or more is filled up to 255 and goes with
        // its count as 256 bytes in 16 writes. A piece of 90 bytes takes six writes, and a seventh
        // puts its count at offset 255.
        if (count + 15 > splitSize) {
            piece.resize(splitSize, 0x00);
            piece.push_back(static_cast<uint8_t>(count));
            writeRuns(slot, piece);
        } else {
            writeRuns(slot, piece);
            writeRuns(slot + splitSize, FlashBytes{static_cast<uint8_t>(count)});
        }
        slot += splitSize + 1;
    }
}

std::optional<FlashBytes> AuxMailbox::poll(const Poll& how, FlashBytes* last)
{
    const double start = m_clock.now();
    for (;;) {
        if (how.pause)
            m_clock.sleep(how.pause);
        IKV_MemoryAccessor* accessor = memory();
        SAFEARRAY* read = nullptr;
        chain::check(accessor->Read(m_transaction, static_cast<long>(replyArea), static_cast<long>(how.count), &read),
                     accessor, IID_IKV_MemoryAccessor);
        // Takes ownership before the conversion, so the array is freed even if replyBytes throws.
        const ArrayHolder held(read);
        const FlashBytes reply = replyBytes(read);
        if (reply.size() == how.count) {
            if (last)
                *last = reply;
            if (reply[0] == how.count && reply[1] == how.status)
                return reply;
        }
        // Tested after the read, so an awaited reply found in the last pass still counts.
        if (m_clock.now() - start >= how.limit)
            return std::nullopt;
    }
}

void AuxMailbox::awaitAck(double limit, const AckCheck& errors)
{
    FlashBytes last;
    if (poll({.count = 3, .status = 0x0C, .limit = limit}, &last))
        return;
    // If nothing was written over the zeroed reply area, the first byte is 0 and the case falls
    // through to the unexpected reply.
    if (last.size() == 3 && last[0] == 3 && (!errors.onlyNakRefuses || last[1] == 0x0B)) {
        if (errors.refused)
            errors.refused(0x0B);
        ackNotReceived();
    }
    if (errors.unexpectedReply)
        errors.unexpectedReply();
    unexpectedCommandReply();
}

BoardRequest fastWriteAnnouncement()
{
    BoardRequest body;
    body.i4(0x10);
    return body;
}

} // namespace CKavrel
