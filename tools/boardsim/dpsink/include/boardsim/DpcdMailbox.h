// The chip's side of a debug mailbox in the sink's DPCD: a 188-byte block whose request flag
// (offset 0) the host raises to 1 after writing a request; the chip answers by writing the
// reply header's byte (offset 12) and payload (offset 100) and setting the state word
// (offset 28) to 3, a set time after the request, or never. It then clears the request flag.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace boardsim {

class DpcdMailbox {
public:
    // `reply`: the reply header's byte, then up to 64 payload bytes. No delay: never answers.
    void arm(uint32_t address, std::optional<std::chrono::milliseconds> delay, std::vector<uint8_t> reply);
    void disarm() { m_armed = false; m_pending = false; }

    // A host write reached the DPCD.
    void written(uint32_t address, const std::vector<uint8_t>& data);
    // Writes an answer that is due into the DPCD, before the host reads it.
    void update(std::vector<uint8_t>& dpcd);

    static constexpr uint32_t blockSize = 188;

private:
    bool m_armed = false;
    uint32_t m_address = 0;
    std::optional<std::chrono::milliseconds> m_delay;
    std::vector<uint8_t> m_reply;
    bool m_pending = false;
    std::chrono::steady_clock::time_point m_dueAt;
};

} // namespace boardsim
