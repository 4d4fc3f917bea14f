// The board's byte pipe (its serial or network port): what the host sent, and what the board
// sends back, with the faults a test injects on the way to the host. Not thread-safe: the
// Board's lock guards it.
#pragma once

#include "boardsim/BytePace.h"
#include "boardsim/I2cBus.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace boardsim {

class BytePipe {
public:
    // The host's bytes; in echo mode they are also sent back, and a front end's answer to them
    // is queued for the host.
    void received(const uint8_t* data, size_t count);
    // What serves the host's bytes (a chip's serial front end); empty for none.
    using FrontEnd = std::function<std::vector<uint8_t>(const uint8_t* data, size_t count)>;
    void setFrontEnd(FrontEnd frontEnd) { m_frontEnd = std::move(frontEnd); }
    std::vector<uint8_t> takeReceived();
    // Every byte received since the host connected.
    size_t receivedTotal() const { return m_receivedTotal; }
    // The rate at which the board reads the host's bytes; 0 reads them as they come.
    BytePace& pace() { return m_pace; }

    // Queued for the host, due after the current delay (and after what is queued before).
    void send(const std::vector<uint8_t>& bytes);
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    // The next `count` chunks queued are due `late` after they would be.
    void lateNext(std::chrono::milliseconds late, size_t count)
    {
        m_late = late;
        m_lateCount = count;
    }
    // The bytes go out right before or right after the next chunk queued, as part of it: the
    // host has them once it has that chunk.
    void aheadOfNext(const std::vector<uint8_t>& bytes) { m_ahead.insert(m_ahead.end(), bytes.begin(), bytes.end()); }
    void behindNext(const std::vector<uint8_t>& bytes) { m_behind.insert(m_behind.end(), bytes.begin(), bytes.end()); }
    void dropNext(size_t count) { m_drop += count; }
    void corruptNext(size_t count) { m_corrupt += count; }
    void closeAfter(size_t count) { m_closeAfter = count; }
    void closeNow() { m_closeRequested = true; }
    void setEcho(bool on) { m_echo = on; }
    // While holding, the board reads nothing from the host.
    void setHold(bool on) { m_hold = on; }
    bool holding() const { return m_hold; }

    // The connection's side: the bytes due now, faults applied; when the next ones are due.
    std::vector<uint8_t> takeDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;
    bool closeRequested() const { return m_closeRequested; }
    void setConnected(bool connected);
    bool connected() const { return m_connected; }

    void reset() { *this = BytePipe(); }

private:
    struct Chunk {
        std::vector<uint8_t> bytes;
        Clock::time_point due;
    };

    std::vector<uint8_t> m_received;
    size_t m_receivedTotal = 0;
    BytePace m_pace;
    std::deque<Chunk> m_outbound;
    std::chrono::milliseconds m_delay{0};
    std::chrono::milliseconds m_late{0};
    size_t m_lateCount = 0;
    std::vector<uint8_t> m_ahead;
    std::vector<uint8_t> m_behind;
    size_t m_drop = 0;
    size_t m_corrupt = 0;
    std::optional<size_t> m_closeAfter;
    bool m_closeRequested = false;
    bool m_echo = false;
    bool m_hold = false;
    bool m_connected = false;
    FrontEnd m_frontEnd;
};

} // namespace boardsim
