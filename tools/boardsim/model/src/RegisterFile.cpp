/*
 * Simulates an I2C slave with a small block of registers and an auto-incrementing pointer. The
 * first byte of a write transfer sets the pointer, and later bytes are stored or read from there.
 * Each position is taken modulo the size, so access wraps at the end and the size must not be 0.
 */
#include "boardsim/RegisterFile.h"

#include <numeric>

namespace boardsim {

RegisterFile::RegisterFile(size_t size, bool writable) : m_registers(size, 0), m_writable(writable) {}

bool RegisterFile::begin(bool read)
{
    if (!read)
        m_pointerPending = true;
    return true;
}

bool RegisterFile::write(uint8_t value)
{
    if (m_pointerPending) {
        m_pointer = value % m_registers.size();
        m_pointerPending = false;
        return true;
    }
    // A read-only file still accepts the byte and moves the pointer.
    if (m_writable)
        m_registers[m_pointer] = value;
    m_pointer = (m_pointer + 1) % m_registers.size();
    return true;
}

uint8_t RegisterFile::read()
{
    const uint8_t value = m_registers[m_pointer];
    m_pointer = (m_pointer + 1) % m_registers.size();
    return value;
}

void RegisterFile::set(size_t offset, const std::vector<uint8_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_registers[(offset + i) % m_registers.size()] = values[i];
}

std::vector<uint8_t> RegisterFile::get(size_t offset, size_t count) const
{
    std::vector<uint8_t> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(m_registers[(offset + i) % m_registers.size()]);
    return values;
}

std::vector<uint8_t> RegisterFile::identificationBlock()
{
    std::vector<uint8_t> block(128, 0);
    const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), block.begin());
    const uint8_t identity[] = {0x2C, 0x96, 0x01, 0x00, 0x4B, 0x56, 0x00, 0x00, 0x01, 0x21, 0x01, 0x04};
    std::copy(std::begin(identity), std::end(identity), block.begin() + 8);
    // The last byte makes all 128 add up to 0 modulo 256. Here the others sum to 0x785, so it
    // becomes 0x100 - 0x85 = 0x7B.
    const unsigned sum = std::accumulate(block.begin(), block.end() - 1, 0u);
    block[127] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
    return block;
}

} // namespace boardsim
