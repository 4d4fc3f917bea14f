/*
 * Models a byte memory behind I2C. The first two bytes of a write transaction set the offset and
 * choose between reading and writing; further bytes are stored at rising offsets. A read
 * transaction leaves the offset alone, so it continues where the last transaction stopped.
 */
#include "boardsim/I2cMemoryWindow.h"

namespace boardsim {

bool I2cMemoryWindow::begin(bool read)
{
    if (!read) {
        m_frameBytes = 0;
        m_writes.emplace_back();
    }
    return true;
}

bool I2cMemoryWindow::write(uint8_t value)
{
    if (!m_writes.empty())
        m_writes.back().push_back(value);
    if (m_frameBytes == 0) {
        m_readFrame = (value & 0x80) != 0;
        // The offset has 13 bits, high part first: 9F 10 selects reading at 0x1F10.
        m_offset = static_cast<size_t>(value & 0x1F) << 8;
        ++m_frameBytes;
        return true;
    }
    if (m_frameBytes == 1) {
        m_offset |= value;
        ++m_frameBytes;
        return true;
    }
    // Data after a read frame is not acknowledged or stored, though m_writes has already recorded
    // it.
    if (m_readFrame)
        return false;
    m_bytes[m_offset] = value;
    m_offset = (m_offset + 1) % kSize;
    return true;
}

uint8_t I2cMemoryWindow::read()
{
    const uint8_t value = m_bytes[m_offset];
    m_offset = (m_offset + 1) % kSize;
    return value;
}

void I2cMemoryWindow::set(size_t offset, const std::vector<uint8_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_bytes[(offset + i) % kSize] = values[i];
}

std::vector<uint8_t> I2cMemoryWindow::get(size_t offset, size_t count) const
{
    std::vector<uint8_t> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(m_bytes[(offset + i) % kSize]);
    return values;
}

} // namespace boardsim
