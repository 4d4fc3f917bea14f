// An LED/backlight controller on the I2C bus: a 32-bit index register (least significant byte at
// its own sub-address) selecting a 128-byte page of a larger space seen at sub-addresses
// 0x80-0xFF, and directly addressed registers at the other sub-addresses. The first byte of a
// write sets the sub-address pointer; later bytes and reads go on from it. Every byte access
// is logged in order ("w 13 00", "r 84").
#pragma once

#include "boardsim/I2cSlave.h"

#include <map>
#include <string>
#include <vector>

namespace boardsim {

class LedBlSlave : public I2cSlave {
public:
    explicit LedBlSlave(uint8_t indexSubAddress = 0x10);

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;

    // The space's bytes at `offset` of the page `index` (crossing into the next pages).
    void setSpace(uint32_t index, uint32_t offset, const std::vector<uint8_t>& values);
    std::vector<uint8_t> space(uint32_t index, uint32_t offset, size_t count) const;
    void setDirect(uint8_t subAddress, const std::vector<uint8_t>& values);
    std::vector<uint8_t> direct(uint8_t subAddress, size_t count) const;
    uint32_t index() const { return m_index; }
    // The accesses since the last call, "; " between them.
    std::string takeLog();

private:
    bool isIndexByte(uint8_t subAddress) const;
    uint64_t spaceAddress(uint8_t subAddress) const;
    void note(char kind, uint8_t subAddress, const uint8_t* value);

    uint8_t m_indexSubAddress;
    uint32_t m_index = 0;
    std::map<uint64_t, uint8_t> m_space;
    std::vector<uint8_t> m_direct = std::vector<uint8_t>(256, 0);
    uint8_t m_pointer = 0;
    bool m_pointerPending = false;
    std::string m_log;
};

} // namespace boardsim
