// A board that answers a host's poll byte once: the answer byte comes back to the poll that
// follows `unanswered` polls, and to none before or after it (so no stale answer waits for the
// next poll); with `never` no poll is answered. Other bytes are ignored. It serves the byte pipe (the answer is sent back; none while unanswered) and the
// I2C bus as a slave (a read returns the answer once due, else `idle`).
#pragma once

#include "boardsim/I2cSlave.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace boardsim {

class PollResponder {
public:
    PollResponder(uint8_t poll, uint8_t answer, std::optional<unsigned> unanswered);

    // The bytes to send back for the host's bytes.
    std::vector<uint8_t> received(const uint8_t* data, size_t count);
    // A poll arrived: whether it is answered.
    bool polled();
    unsigned polls() const { return m_polls; }
    uint8_t answer() const { return m_answer; }

private:
    uint8_t m_poll;
    uint8_t m_answer;
    std::optional<unsigned> m_unanswered;
    unsigned m_polls = 0;
};

// The I2C side: a write of the poll byte polls; the next read returns the answer when that poll
// was answered, else 0x00.
class PollSlave : public I2cSlave {
public:
    explicit PollSlave(PollResponder responder) : m_responder(responder) {}

    bool write(uint8_t value) override;
    uint8_t read() override;
    unsigned polls() const { return m_responder.polls(); }

private:
    PollResponder m_responder;
    bool m_answered = false;
};

} // namespace boardsim
