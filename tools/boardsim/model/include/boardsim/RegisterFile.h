// A slave with a register file: the first byte written sets the register pointer, further
// bytes are stored there and reads continue from it, both advancing and wrapping.
#pragma once

#include "boardsim/I2cSlave.h"

#include <vector>

namespace boardsim {

class RegisterFile : public I2cSlave {
public:
    explicit RegisterFile(size_t size = 256, bool writable = true);

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;

    void set(size_t offset, const std::vector<uint8_t>& values);
    std::vector<uint8_t> get(size_t offset, size_t count) const;
    size_t size() const { return m_registers.size(); }

    // A 128-byte display identification block: the fixed header, a few identity bytes and the
    // checksum that makes the block sum to 0.
    static std::vector<uint8_t> identificationBlock();

private:
    std::vector<uint8_t> m_registers;
    bool m_writable;
    size_t m_pointer = 0;
    bool m_pointerPending = false;
};

} // namespace boardsim
