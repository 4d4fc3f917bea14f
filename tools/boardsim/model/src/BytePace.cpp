/*
 * Holds a byte stream to a set rate by comparing the bytes earned since m_start with those already
 * taken.
 */
#include "boardsim/BytePace.h"

#include <cstdint>

namespace boardsim {

void BytePace::setRate(size_t bytesPerSecond, Clock::time_point now)
{
    m_rate = bytesPerSecond;
    m_start = now;
    m_taken = 0;
}

size_t BytePace::allowance(Clock::time_point now)
{
    // A rate of zero means no limit.
    if (m_rate == 0)
        return SIZE_MAX;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const size_t earned = static_cast<size_t>(seconds * static_cast<double>(m_rate));
    if (earned > m_taken + burst()) {
        // Idle time earns no more than a burst: the bytes keep their pace.
        m_start = now - std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(m_taken + burst()) / m_rate));
        return burst();
    }
    return earned > m_taken ? earned - m_taken : 0;
}

std::optional<BytePace::Clock::time_point> BytePace::nextAllowed(Clock::time_point now)
{
    if (m_rate == 0 || allowance(now) > 0)
        return std::nullopt;
    // The allowance call above may have moved m_start, so it has to come first. With a rate of
    // 1000 and 500 bytes taken, the next byte is due 501 ms after m_start.
    return m_start + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(static_cast<double>(m_taken + 1) / m_rate));
}

} // namespace boardsim
