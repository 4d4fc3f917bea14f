/*
 * Computes the block CRC one bit at a time; flashCrc16 feeds a buffer through the same class that
 * callers can fill byte by byte.
 */
#include "FlashCrc.h"

namespace CKavrel {

void FlashCrc16::add(uint8_t byte)
{
    for (int bit = 7; bit >= 0; --bit) {
        // The register's top bit must be read before the shift drops it.
        const bool feedback = (((byte >> bit) ^ (m_value >> 15)) & 1) != 0;
        m_value = static_cast<uint16_t>(m_value << 1);
        if (feedback)
            m_value ^= 0x1021;
    }
}

uint16_t flashCrc16(const uint8_t* bytes, size_t count)
{
    FlashCrc16 crc;
    for (size_t i = 0; i < count; ++i)
        crc.add(bytes[i]);
    return crc.value();
}

} // namespace CKavrel
