/*
 * Plays the chip's side of a flash mailbox laid out in a byte space the host writes to. Each host
 * write goes through written(), which either starts a checksummed message or, once a block
 * transfer is armed, collects pieces until the block is complete and programmed. Replies are not
 * stored at once: reply() keeps one with its due time, and update() must be called to copy it into
 * the space.
 */
#include "boardsim/AuxFlashMailbox.h"

#include <algorithm>

namespace boardsim {

namespace {

constexpr uint8_t kAck = 0x0C;
constexpr uint8_t kNak = 0x0B;
constexpr uint32_t kVersionMajor = 0x50A;

uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t first, size_t count)
{
    uint32_t value = 0;
    for (size_t i = first; i < first + count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool takeOne(unsigned& count)
{
    if (count == 0)
        return false;
    --count;
    return true;
}

} // namespace

AuxFlashMailbox::AuxFlashMailbox()
{
    reset();
}

// Replaces the flash and drops pending replies and versions. The piece counter and expected size
// can stay, as arming a transfer sets both.
void AuxFlashMailbox::reset()
{
    m_flash = FlashFirmware(0x200000, 0x1000);
    m_delay = std::chrono::milliseconds(0);
    m_splitSize = 255;
    m_refusals = m_withheld = 0;
    m_messages.clear();
    m_gather = Gather::none;
    m_block.clear();
    m_reply.reset();
    m_version.reset();
}

void AuxFlashMailbox::setVersion(uint8_t major, uint8_t minor, std::chrono::milliseconds after)
{
    m_version = std::make_pair(major, minor);
    m_versionAt = Clock::now() + after;
}

// The space must already hold the written data, since lengths and pieces are read back from it.
void AuxFlashMailbox::written(uint32_t address, const Bytes& data, const Bytes& space)
{
    if (data.empty() || address < messageArea)
        return;
    const uint32_t offset = address - messageArea;
    switch (m_gather) {
    case Gather::none:
        if (offset == 0 && data.size() == 1)
            message(data[0], space);
        return;
    case Gather::undecided:
        // The first write after 0x10 settles the layout for the whole block, and is then itself
        // handled under it.
        m_gather = offset == 0 && data.size() > 1 ? Gather::frames : Gather::lines;
        break;
    default:
        break;
    }
    if (m_gather == Gather::lines) {
        // A line is handed over by its length, a single byte at the start of its 16.
        if (data.size() == 1 && offset == 16 * m_piece && data[0] <= 15) {
            gathered(space, address + 1, data[0]);
            ++m_piece;
        }
        return;
    }
    // Each slot is the split size plus a count byte. With 255, piece 0 starts at 0 with its count
    // at 255, and piece 1 at 256 with its count at 511.
    const uint32_t slot = m_piece * (m_splitSize + 1);
    const uint32_t countAt = slot + m_splitSize;
    if (offset <= countAt && countAt < offset + data.size()) {
        gathered(space, messageArea + slot, std::min<uint32_t>(space[messageArea + countAt], m_splitSize));
        ++m_piece;
    }
}

void AuxFlashMailbox::message(uint8_t length, const Bytes& space)
{
    if (length < 2)
        return;
    // The length counts itself and the checksum, a plain sum. Request 0x10 has length 3 and
    // checksum 0x13.
    const Bytes body(space.begin() + messageArea + 1, space.begin() + messageArea + length);
    unsigned sum = length;
    for (size_t i = 0; i + 1 < body.size(); ++i)
        sum += body[i];
    m_messages.emplace_back(body.begin(), body.end() - 1);
    if (takeOne(m_withheld))
        return;
    // A wrong checksum is refused without using up an injected refusal.
    if ((sum & 0xFF) != body.back() || takeOne(m_refusals)) {
        reply({3, kNak});
        return;
    }
    const Bytes& request = m_messages.back();
    switch (request[0]) {
    case 0x1C: {
        const Bytes answer = m_flash.answer(request);
        if (answer.size() == 3)
            reply({5, 0x1C, answer[1], answer[2], 0});
        return;
    }
    case 0x19: {
        const Bytes answer = m_flash.answer(request);
        if (answer.size() == 1)
            reply({3, answer[0]});
        return;
    }
    case 0x1A:
        if (request.size() == 11) {
            m_gather = Gather::lines;
            // Address, size and trailer take 12 bytes beside the data, so 0x100 data bytes make
            // 268. No reply goes out until the block is in.
            m_expected = bigEndian(request, 7, 2) + 12;
            m_block.clear();
            m_piece = 0;
        }
        return;
    case 0x10:
        if (request.size() == 1) {
            m_gather = Gather::undecided;
            // Zero means the size is still unknown; gathered() reads it from the block's bytes 4
            // to 7.
            m_expected = 0;
            m_block.clear();
            m_piece = 0;
        }
        return;
    default:
        reply({3, kNak});
    }
}

void AuxFlashMailbox::gathered(const Bytes& space, uint32_t from, size_t count)
{
    m_block.insert(m_block.end(), space.begin() + from, space.begin() + from + count);
    if (m_expected == 0 && m_block.size() >= 8)
        m_expected = bigEndian(m_block, 4, 4) + 12;
    if (m_expected != 0 && m_block.size() >= m_expected)
        finishBlock();
}

void AuxFlashMailbox::finishBlock()
{
    // Cuts off what the last piece brought beyond the block.
    m_block.resize(m_expected);
    m_gather = Gather::none;
    reply({3, m_flash.programBlock(m_block)});
}

void AuxFlashMailbox::reply(Bytes bytes)
{
    // Overwrites a reply still waiting; a later change of delay does not move this one.
    m_reply = std::move(bytes);
    m_replyAt = Clock::now() + m_delay;
}

void AuxFlashMailbox::update(Bytes& space)
{
    const Clock::time_point now = Clock::now();
    if (m_reply && now >= m_replyAt) {
        std::copy(m_reply->begin(), m_reply->end(), space.begin() + replyArea);
        // Forgotten after one copy, so later updates leave the reply area to the host.
        m_reply.reset();
    }
    if (m_version && now >= m_versionAt) {
        space[kVersionMajor] = m_version->first;
        space[kVersionMajor + 1] = m_version->second;
        m_version.reset();
    }
}

} // namespace boardsim
