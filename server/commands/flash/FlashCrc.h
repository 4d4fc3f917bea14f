// The CRC-16 that the board checks a programmed block with: polynomial 0x1021, most significant
// bit first, no reflection and no final XOR, but starting at 0x1021. abc gives 0xEB62, no bytes
// 0x1021.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CKavrel {

class FlashCrc16 {
public:
    void add(uint8_t byte);
    uint16_t value() const { return m_value; }

private:
    uint16_t m_value = 0x1021;
};

uint16_t flashCrc16(const uint8_t* bytes, size_t count);

} // namespace CKavrel
