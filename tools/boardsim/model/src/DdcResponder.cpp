/*
 * Acts as an I2C slave whose replies are queued in advance. A read transaction takes the oldest
 * queued reply, and read() hands out its bytes until it runs out, then gives the released-line
 * value. Written bytes are acknowledged and dropped, so replies follow queue order and not what
 * the host asked.
 */
#include "boardsim/DdcResponder.h"

namespace boardsim {

namespace {

// Replies are addressed to the host's virtual address, which the checksum includes.
constexpr uint8_t hostAddress = 0x50;
constexpr uint8_t lengthFlag = 0x80;
constexpr uint8_t released = 0xFF;

} // namespace

bool DdcResponder::begin(bool read)
{
    if (read) {
        if (m_replies.empty()) {
            // An empty queue still gives a well-formed message without payload.
            m_current = frame({});
        } else {
            m_current = std::move(m_replies.front());
            m_replies.pop_front();
        }
        m_position = 0;
    }
    return true;
}

bool DdcResponder::write(uint8_t)
{
    return true;
}

uint8_t DdcResponder::read()
{
    return m_position < m_current.size() ? m_current[m_position++] : released;
}

void DdcResponder::queueRaw(std::vector<uint8_t> reply)
{
    m_replies.push_back(std::move(reply));
}

void DdcResponder::queueMessage(const std::vector<uint8_t>& payload)
{
    m_replies.push_back(frame(payload));
}

std::vector<uint8_t> DdcResponder::frame(const std::vector<uint8_t>& payload) const
{
    std::vector<uint8_t> reply;
    reply.push_back(static_cast<uint8_t>(m_address7 << 1));
    reply.push_back(static_cast<uint8_t>(lengthFlag | (payload.size() & 0x7F)));
    reply.insert(reply.end(), payload.begin(), payload.end());
    // For address 0x37 and no payload the bytes are 6E 80, and the checksum is 50 ^ 6E ^ 80 = BE.
    uint8_t checksum = hostAddress;
    for (uint8_t value : reply)
        checksum ^= value;
    reply.push_back(checksum);
    return reply;
}

} // namespace boardsim
