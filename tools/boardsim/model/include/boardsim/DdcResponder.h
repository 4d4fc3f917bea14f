// A display's DDC/CI side: the master's messages are logged by the bus; each read transaction
// is served the next queued reply, or the null message when none is queued.
#pragma once

#include "boardsim/I2cSlave.h"

#include <deque>
#include <vector>

namespace boardsim {

class DdcResponder : public I2cSlave {
public:
    explicit DdcResponder(uint8_t address7) : m_address7(address7) {}

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;

    // The bytes one read transaction is served, exactly as given.
    void queueRaw(std::vector<uint8_t> reply);
    // A well-formed reply: source address, 0x80 | length, payload, checksum.
    void queueMessage(const std::vector<uint8_t>& payload);
    std::vector<uint8_t> frame(const std::vector<uint8_t>& payload) const;

private:
    uint8_t m_address7;
    std::deque<std::vector<uint8_t>> m_replies;
    std::vector<uint8_t> m_current;
    size_t m_position = 0;
};

} // namespace boardsim
