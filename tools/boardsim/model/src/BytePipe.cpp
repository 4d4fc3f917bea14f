/*
 * Models both directions of a byte connection. Incoming bytes are recorded and may be echoed or
 * answered by a front end. Outgoing bytes wait in a queue of chunks with due times until takeDue
 * collects them, and that is where drops, corruption and the close after a byte count take effect.
 */
#include "boardsim/BytePipe.h"

#include <algorithm>

namespace boardsim {

void BytePipe::received(const uint8_t* data, size_t count)
{
    m_received.insert(m_received.end(), data, data + count);
    m_receivedTotal += count;
    m_pace.taken(count);
    // The echo is sent before the front end runs, so it is queued ahead of the answer.
    if (m_echo)
        send(std::vector<uint8_t>(data, data + count));
    if (m_frontEnd) {
        const std::vector<uint8_t> answer = m_frontEnd(data, count);
        if (!answer.empty())
            send(answer);
    }
}

std::vector<uint8_t> BytePipe::takeReceived()
{
    std::vector<uint8_t> taken;
    taken.swap(m_received);
    return taken;
}

void BytePipe::send(const std::vector<uint8_t>& bytes)
{
    Clock::time_point due = Clock::now() + m_delay;
    if (m_lateCount > 0) {
        due += m_late;
        --m_lateCount;
    }
    // A chunk is never due before the one queued ahead of it, which keeps the bytes in order:
    // after a chunk due at 300 ms, one that would be due at 100 ms waits until 300.
    if (!m_outbound.empty())
        due = std::max(due, m_outbound.back().due);
    std::vector<uint8_t> chunk;
    // The swap empties m_ahead, so the extra bytes go with one send only.
    chunk.swap(m_ahead);
    chunk.insert(chunk.end(), bytes.begin(), bytes.end());
    chunk.insert(chunk.end(), m_behind.begin(), m_behind.end());
    m_behind.clear();
    m_outbound.push_back({std::move(chunk), due});
}

std::vector<uint8_t> BytePipe::takeDue(Clock::time_point now)
{
    std::vector<uint8_t> due;
    while (!m_outbound.empty() && m_outbound.front().due <= now && !m_closeRequested) {
        Chunk& chunk = m_outbound.front();
        size_t taken = 0;
        while (taken < chunk.bytes.size() && !m_closeRequested) {
            uint8_t value = chunk.bytes[taken++];
            // Dropped bytes use up neither the corrupt count nor the close count. With one drop
            // and one corruption armed, 01 02 03 comes out as FD 03.
            if (m_drop > 0) {
                --m_drop;
                continue;
            }
            if (m_corrupt > 0) {
                --m_corrupt;
                value ^= 0xFF;
            }
            due.push_back(value);
            if (m_closeAfter && --*m_closeAfter == 0)
                m_closeRequested = true;
        }
        // A close can stop in the middle of a chunk, so just the bytes consumed are erased.
        chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        if (chunk.bytes.empty())
            m_outbound.pop_front();
    }
    return due;
}

std::optional<Clock::time_point> BytePipe::nextDue() const
{
    if (m_outbound.empty())
        return std::nullopt;
    return m_outbound.front().due;
}

void BytePipe::setConnected(bool connected)
{
    m_connected = connected;
    if (connected)
        m_receivedTotal = 0;
    if (!connected) {
        // What was meant for a closed connection is not sent to the next one.
        m_outbound.clear();
        m_ahead.clear();
        m_behind.clear();
        m_closeAfter.reset();
        m_closeRequested = false;
    }
}

} // namespace boardsim
