// The rate at which the board takes the host's bytes off its byte pipe: a steady number of
// bytes per second with a burst of at most 5 ms worth, or no limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace boardsim {

class BytePace {
public:
    using Clock = std::chrono::steady_clock;

    // 0: unpaced.
    void setRate(size_t bytesPerSecond, Clock::time_point now);
    size_t rate() const { return m_rate; }
    // How many bytes may be taken now (SIZE_MAX when unpaced).
    size_t allowance(Clock::time_point now);
    void taken(size_t count) { m_taken += count; }
    // When the next byte may be taken; nullopt when one may be taken now or unpaced.
    std::optional<Clock::time_point> nextAllowed(Clock::time_point now);

private:
    size_t burst() const { return m_rate / 200 ? m_rate / 200 : 1; }

    size_t m_rate = 0;
    Clock::time_point m_start{};
    size_t m_taken = 0;
};

} // namespace boardsim
