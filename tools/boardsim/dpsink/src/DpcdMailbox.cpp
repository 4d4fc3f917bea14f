/*
 * Plays the chip that answers requests in a DPCD block. No timer or thread runs: written() notes
 * when the answer is due, and the first update() after that writes it. The mailbox stays armed, so
 * later requests get the same reply.
 */
#include "boardsim/DpcdMailbox.h"

#include <algorithm>

namespace boardsim {

namespace {

constexpr uint32_t kRequestFlag = 0;
constexpr uint32_t kReplyHeader = 12;
constexpr uint32_t kState = 28;
constexpr uint32_t kReplyPayload = 100;
constexpr size_t kPayloadSize = 64;

// Lowest byte first: 3 is stored as 03 00 00 00.
void putWord(std::vector<uint8_t>& dpcd, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        dpcd[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void DpcdMailbox::arm(uint32_t address, std::optional<std::chrono::milliseconds> delay, std::vector<uint8_t> reply)
{
    m_armed = true;
    m_address = address;
    m_delay = delay;
    m_reply = std::move(reply);
    if (m_reply.size() > kPayloadSize + 1)
        m_reply.resize(kPayloadSize + 1);
    m_pending = false;
}

void DpcdMailbox::written(uint32_t address, const std::vector<uint8_t>& data)
{
    const uint32_t flag = m_address + kRequestFlag;
    // The flag may lie anywhere in the write: with the block at 0x500, four bytes written at 0x4FE
    // carry it at index 2.
    if (!m_armed || flag < address || flag >= address + data.size() || data[flag - address] != 1)
        return;
    // A new request during the wait starts the delay again.
    m_pending = m_delay.has_value();
    if (m_pending)
        m_dueAt = std::chrono::steady_clock::now() + *m_delay;
}

void DpcdMailbox::update(std::vector<uint8_t>& dpcd)
{
    if (!m_pending || std::chrono::steady_clock::now() < m_dueAt || m_address + blockSize > dpcd.size())
        return;
    m_pending = false;
    if (!m_reply.empty())
        dpcd[m_address + kReplyHeader] = m_reply[0];
    // Clears the whole payload, so a short reply leaves no bytes of an earlier one.
    std::fill_n(dpcd.begin() + m_address + kReplyPayload, kPayloadSize, 0);
    for (size_t i = 1; i < m_reply.size(); ++i)
        dpcd[m_address + kReplyPayload + i - 1] = m_reply[i];
    putWord(dpcd, m_address + kRequestFlag, 0);
    putWord(dpcd, m_address + kState, 3);
}

} // namespace boardsim
