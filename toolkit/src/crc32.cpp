/*
 * Computes the reflected CRC-32 of a byte buffer with a 256-entry table, one lookup per byte,
 * keeping the running value inverted until the end.
 */
#include "ztk/crc32.h"

namespace ztk {

namespace {

const unsigned int reflected_polynomial = 0xEDB88320u;

} // namespace

Crc32::Crc32() : m_table(new unsigned int[256])
{
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int value = i;
        // Index 128 shifts down to 1 in seven steps, and the eighth yields 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ reflected_polynomial : value >> 1;
        m_table[i] = value;
    }
}

Crc32::~Crc32()
{
    delete[] m_table;
}

void Crc32::CalcCrc32(unsigned char byte, int& crc) const
{
    // Unsigned, so that the shift fills with zeros instead of copies of the sign bit.
    const unsigned int value = static_cast<unsigned int>(crc);
    crc = static_cast<int>((value >> 8) ^ m_table[(value ^ byte) & 0xFF]);
}

int Crc32::stringCrc32(const unsigned char* data, int length)
{
    if (length <= 0)
        return 0;
    // A function-local static is built once even when first calls race.
    static const Crc32 instance;
    int crc = static_cast<int>(0xFFFFFFFFu);
    for (int i = 0; i < length; ++i)
        instance.CalcCrc32(data[i], crc);
    return static_cast<int>(~static_cast<unsigned int>(crc));
}

} // namespace ztk
