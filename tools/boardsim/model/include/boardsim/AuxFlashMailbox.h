// The chip firmware's flash mailbox in an AUX address space (the DisplayPort sink's): the host
// clears the 16-byte reply area at 0x10000, writes a message body [command, parameters...,
// checksum] at 0x20001 and hands it over by writing the length byte L (body + 1) at 0x20000; the
// checksum is the 8-bit sum of L and the body bytes before it. The reply comes at 0x10000 after
// the set delay: [5, 0x1C, value15..8, value7..0, 0] for 0x1C (CRC of a range, or manufacturer and
// id for FF0000/200000), [3, status] for the others, [3, 0x0B] for a wrong checksum. A block image
// follows 0x1A (L 13) and 0x10 (L 3) on the mailbox's own addresses: in lines (up to 15 bytes at
// 0x20001 + 16k, handed over by their length at 0x20000 + 16k) or in frames of the split size S
// (slot k at 0x20000 + k(S + 1), its byte count at offset S), told apart by the first write; the
// block is programmed when whole and its CRC matches. The firmware version appears at 0x50A and
// 0x50B a set time after it is set.
#pragma once

#include "boardsim/FlashFirmware.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace boardsim {

class AuxFlashMailbox {
public:
    using Bytes = std::vector<uint8_t>;
    using Clock = std::chrono::steady_clock;

    static constexpr uint32_t replyArea = 0x10000;
    static constexpr uint32_t messageArea = 0x20000;

    AuxFlashMailbox();

    // A host write reached `space` (already holding the data).
    void written(uint32_t address, const Bytes& data, const Bytes& space);
    // Writes what is due (a reply, the version) into `space` before the host reads it.
    void update(Bytes& space);
    void reset();

    FlashFirmware& flash() { return m_flash; }
    void setReplyDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setSplitSize(uint32_t size) { m_splitSize = size == 0 ? 255 : size; }
    void setVersion(uint8_t major, uint8_t minor, std::chrono::milliseconds after);
    // The next `count` messages get [L, 0x0B] (refuse) or no reply at all (withhold).
    void refuseNext(unsigned count) { m_refusals = count; }
    void withholdNext(unsigned count) { m_withheld = count; }
    // The messages handed over, body bytes without the checksum, oldest first.
    const std::vector<Bytes>& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

private:
    enum class Gather { none, undecided, lines, frames };

    void message(uint8_t length, const Bytes& space);
    void gathered(const Bytes& space, uint32_t from, size_t count);
    void finishBlock();
    void reply(Bytes bytes);

    FlashFirmware m_flash{0x200000, 0x1000};
    std::chrono::milliseconds m_delay{0};
    uint32_t m_splitSize = 255;
    unsigned m_refusals = 0;
    unsigned m_withheld = 0;
    std::vector<Bytes> m_messages;

    Gather m_gather = Gather::none;
    Bytes m_block;
    size_t m_expected = 0; // the block image's length once known
    uint32_t m_piece = 0;  // the next line or slot

    std::optional<Bytes> m_reply;
    Clock::time_point m_replyAt;
    std::optional<std::pair<uint8_t, uint8_t>> m_version;
    Clock::time_point m_versionAt;
};

} // namespace boardsim
