// The flash mailbox in the chip's AUX address space, reached through a memory accessor (the
// memory-in feature): the reply area at 0x10000 (16 bytes, cleared before every message), the
// length byte at 0x20000 that hands a message over, the body at 0x20001. A message body is
// [command, parameters..., checksum], the checksum the 8-bit sum of the length byte L (body + 1)
// and the bytes before it, sent as VT_UI2; the length byte goes as VT_I4. A block image follows
// some messages as lines of 15 bytes or as frames of a split size. Replies are polled at
// 0x10000: byte 0 the reply's length, byte 1 the echo or status.
#pragma once

#include "BoardBytes.h"
#include "ServerPointers.h"
#include "WaitClock.h"

#include <optional>

namespace CKavrel {

class AuxMailbox {
public:
    static constexpr uint32_t replyArea = 0x10000;
    static constexpr uint32_t lengthByte = 0x20000;

    // E_POINTER for a null accessor (a command that is not connected), at the first access.
    AuxMailbox(IKV_MemoryAccessor* memory, IKV_Transaction* transaction, WaitClock clock);

    void clearReplyArea();
    // The body with its checksum at 0x20001 (`withLength`: the sum counts L).
    void writeBody(BoardRequest body, bool withLength = true);
    // Hands the message over: L = the body's length + 1 at 0x20000.
    void handOver();
    // Piece k of 15 image bytes at 0x20001 + 16k, then its length (VT_I4) at 0x20000 + 16k.
    void writeLines(const FlashBytes& image);
    // Slots of S + 1 bytes from 0x20000 on: a piece of more than S − 15 bytes as the whole slot
    // (zero-padded, its count at offset S), a shorter last piece as its bytes and then its count
    // alone; every write at most 16 bytes.
    void writeFrames(const FlashBytes& image, uint32_t splitSize);

    struct Poll {
        uint32_t count = 3;      // bytes read at 0x10000 per pass
        uint8_t status = 0x0C;   // the awaited byte 1 (byte 0 is the count)
        double limit = 1.0;      // seconds since the poll started
        unsigned long pause = 0; // ms before each read
    };
    // Reads until [count, status] or the limit (at least one read). Returns the last reply of
    // the right count when it was the awaited one, else nothing; `last` gets the last reply of
    // the right count whatever it held.
    std::optional<FlashBytes> poll(const Poll& how, FlashBytes* last = nullptr);

    // Poll of an acknowledgement ([3, 0x0C]): at the limit a last reply [3, status] is "ACK not
    // received from the board" (with `onlyNakRefuses`, only for status 0x0B), anything else
    // "Unexpected command reply".
    void awaitAck(double limit, const AckCheck& errors = {});

    void sleep(unsigned long ms) { m_clock.sleep(ms); }
    const WaitClock& clock() const { return m_clock; }

private:
    void write(uint32_t address, const BoardRequest& values);
    IKV_MemoryAccessor* memory();

    IKV_MemoryAccessor* m_memory;
    IKV_Transaction* m_transaction;
    WaitClock m_clock;
    size_t m_bodySize = 0;
};

// The fast writes' announcement [0x10] (checksum 0x13).
BoardRequest fastWriteAnnouncement();

} // namespace CKavrel
