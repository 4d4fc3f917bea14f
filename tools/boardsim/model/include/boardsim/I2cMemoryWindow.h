// An I2C slave holding a 0x2000-byte memory window. A transaction writes a 2-byte offset frame
// first: bits 12-8 of the offset (bit 7 set: a read follows), then bits 7-0. Bytes written after
// a frame with bit 7 clear are stored from the offset on; reads return the bytes from the offset
// of the last frame on. Offsets wrap inside the window.
#pragma once

#include "boardsim/I2cSlave.h"

#include <cstddef>
#include <vector>

namespace boardsim {

class I2cMemoryWindow : public I2cSlave {
public:
    static constexpr size_t kSize = 0x2000;

    I2cMemoryWindow() : m_bytes(kSize, 0) {}

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;

    void set(size_t offset, const std::vector<uint8_t>& values);
    std::vector<uint8_t> get(size_t offset, size_t count) const;
    // The frames of every write transaction, byte for byte, since the last clear.
    const std::vector<std::vector<uint8_t>>& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<std::vector<uint8_t>> m_writes;
    size_t m_offset = 0;
    size_t m_frameBytes = 0;
    bool m_readFrame = false;
};

} // namespace boardsim
