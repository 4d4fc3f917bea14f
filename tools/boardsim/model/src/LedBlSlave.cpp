/*
 * Simulates an I2C slave whose 256 sub-addresses open onto a much larger paged space. The first
 * byte of a write transfer sets the pointer, and each later byte read or written moves it on by
 * one. Four consecutive sub-addresses hold the page index, the other ones from 0x80 up show the
 * page it selects, and the rest are direct registers. The set and get methods reach the same
 * storage without the bus, the pointer or the log.
 */
#include "boardsim/LedBlSlave.h"

#include <cstdio>

namespace boardsim {

namespace {

constexpr unsigned kPageSize = 0x80;

// Pages are 0x80 bytes long, so index 2 with offset 5 is 0x105. An offset of 0x80 or more runs on
// into the next page.
uint64_t pagedAddress(uint32_t index, uint32_t offset)
{
    return (static_cast<uint64_t>(index) << 7) + offset;
}

} // namespace

LedBlSlave::LedBlSlave(uint8_t indexSubAddress) : m_indexSubAddress(indexSubAddress) {}

bool LedBlSlave::begin(bool read)
{
    // A read transfer keeps the pointer, so it continues from where the last write or read left
    // it.
    if (!read)
        m_pointerPending = true;
    return true;
}

bool LedBlSlave::write(uint8_t value)
{
    if (m_pointerPending) {
        m_pointer = value;
        m_pointerPending = false;
        return true;
    }
    note('w', m_pointer, &value);
    // The index test comes first, so index bytes placed at 0x80 or above hide the page bytes
    // there.
    if (isIndexByte(m_pointer)) {
        const unsigned shift = 8u * static_cast<unsigned>(m_pointer - m_indexSubAddress);
        // The lowest sub-address holds the lowest byte: with index 0x0102, writing 05 to the
        // second one gives 0x0502. The new page applies from the next byte on, even within the
        // same transfer.
        m_index = (m_index & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    } else if (m_pointer >= kPageSize) {
        m_space[spaceAddress(m_pointer)] = value;
    } else {
        m_direct[m_pointer] = value;
    }
    ++m_pointer;
    return true;
}

uint8_t LedBlSlave::read()
{
    note('r', m_pointer, nullptr);
    uint8_t value = 0;
    if (isIndexByte(m_pointer)) {
        value = static_cast<uint8_t>(m_index >> (8u * static_cast<unsigned>(m_pointer - m_indexSubAddress)));
    } else if (m_pointer >= kPageSize) {
        const auto found = m_space.find(spaceAddress(m_pointer));
        value = found == m_space.end() ? 0 : found->second;
    } else {
        value = m_direct[m_pointer];
    }
    ++m_pointer;
    return value;
}

void LedBlSlave::setSpace(uint32_t index, uint32_t offset, const std::vector<uint8_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_space[pagedAddress(index, offset) + i] = values[i];
}

std::vector<uint8_t> LedBlSlave::space(uint32_t index, uint32_t offset, size_t count) const
{
    std::vector<uint8_t> values;
    for (size_t i = 0; i < count; ++i) {
        const auto found = m_space.find(pagedAddress(index, offset) + i);
        values.push_back(found == m_space.end() ? 0 : found->second);
    }
    return values;
}

// Wraps after sub-address 0xFF. Values put at index bytes or from 0x80 up are seen by direct() but
// not by bus reads.
void LedBlSlave::setDirect(uint8_t subAddress, const std::vector<uint8_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_direct[(subAddress + i) & 0xFF] = values[i];
}

std::vector<uint8_t> LedBlSlave::direct(uint8_t subAddress, size_t count) const
{
    std::vector<uint8_t> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(m_direct[(subAddress + i) & 0xFF]);
    return values;
}

std::string LedBlSlave::takeLog()
{
    std::string taken;
    taken.swap(m_log);
    return taken;
}

bool LedBlSlave::isIndexByte(uint8_t subAddress) const
{
    return subAddress >= m_indexSubAddress && subAddress - m_indexSubAddress < 4;
}

uint64_t LedBlSlave::spaceAddress(uint8_t subAddress) const
{
    return pagedAddress(m_index, subAddress & (kPageSize - 1));
}

void LedBlSlave::note(char kind, uint8_t subAddress, const uint8_t* value)
{
    char text[16];
    if (value)
        std::snprintf(text, sizeof text, "%c %02x %02x", kind, subAddress, *value);
    else
        std::snprintf(text, sizeof text, "%c %02x", kind, subAddress);
    if (!m_log.empty())
        m_log += "; ";
    m_log += text;
}

} // namespace boardsim
