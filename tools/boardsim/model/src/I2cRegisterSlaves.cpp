/*
 * Simulates two kinds of I2C slave, both built on the same register map and text log. The bytes of
 * a write transfer collect in m_written and are interpreted only when the transfer ends. The
 * header kind prepares its answer in end(), so a read needs a finished request before it. The wide
 * kind keeps a register pointer and fetches the value as the read begins. An address with no entry
 * reads as 0, and reading past the prepared answer gives 0xFF.
 */
#include "boardsim/I2cRegisterSlaves.h"

#include <cstdio>

namespace boardsim {

uint32_t I2cRegisterSpace::registerValue(uint32_t address) const
{
    const auto found = m_registers.find(address);
    return found == m_registers.end() ? 0 : found->second;
}

std::string I2cRegisterSpace::takeLog()
{
    std::string log;
    log.swap(m_log);
    return log;
}

// Entries are joined with "; ", and digits is the zero-padded width of the value: a 16-bit write
// is logged as "w16 0123 abcd". A null value logs the address alone.
void I2cRegisterSpace::note(const char* kind, uint32_t address, const uint32_t* value, int digits)
{
    char text[48];
    if (value)
        std::snprintf(text, sizeof text, "%s %04x %0*x", kind, static_cast<unsigned>(address), digits,
                      static_cast<unsigned>(*value));
    else
        std::snprintf(text, sizeof text, "%s %04x", kind, static_cast<unsigned>(address));
    if (!m_log.empty())
        m_log += "; ";
    m_log += text;
}

// ---- the header protocol ----

bool I2cRegisterSlave::begin(bool read)
{
    if (!read)
        m_written.clear();
    // Rewinding lets a repeated read send the same prepared answer again.
    m_sent = 0;
    return true;
}

bool I2cRegisterSlave::write(uint8_t value)
{
    m_written.push_back(value);
    return true;
}

uint8_t I2cRegisterSlave::read()
{
    return m_sent < m_toSend.size() ? m_toSend[m_sent++] : 0xFF;
}

void I2cRegisterSlave::end()
{
    // A read transfer ends here too, with m_written empty, and must leave m_toSend as it is. Bit
    // 0x40 has to be set in a valid header.
    if (m_written.size() < 2 || (m_written[0] & 0x40) == 0) {
        m_written.clear();
        return;
    }
    const bool reading = (m_written[0] & 0x80) != 0;
    const bool wide = (m_written[0] & 0x20) != 0;
    // E1 23 has bits 0x80, 0x40 and 0x20 set and 01 in the low five, so it is a 16-bit read of
    // 0x0123.
    const uint32_t address = (static_cast<uint32_t>(m_written[0] & 0x1F) << 8) | m_written[1];
    if (reading) {
        const uint32_t value = registerValue(address) & (wide ? 0xFFFF : 0xFF);
        // The answer goes out low byte first although write data arrives high byte first: 61 23 AB
        // CD stores 0xABCD, and E1 23 then reads back CD AB.
        m_toSend = wide ? std::vector<uint8_t>{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}
                        : std::vector<uint8_t>{static_cast<uint8_t>(value)};
        note(wide ? "r16" : "r8", address, nullptr, 0);
    } else if (m_written.size() == (wide ? 4u : 3u)) {
        const uint32_t value = wide ? (static_cast<uint32_t>(m_written[2]) << 8) | m_written[3] : m_written[2];
        m_registers[address] = value;
        note(wide ? "w16" : "w8", address, &value, wide ? 4 : 2);
    }
    m_written.clear();
}

// ---- plain address and data bytes ----

I2cWideRegisterSlave::I2cWideRegisterSlave(unsigned addressBytes, unsigned dataBytes, bool addressLittleEndian,
                                           bool dataLittleEndian)
    : m_addressBytes(addressBytes), m_dataBytes(dataBytes), m_addressLittleEndian(addressLittleEndian),
      m_dataLittleEndian(dataLittleEndian)
{
}

// Bytes 12 34 give 0x1234 in big-endian order and 0x3412 in little-endian order.
uint32_t I2cWideRegisterSlave::valueOf(const uint8_t* bytes, unsigned count, bool littleEndian) const
{
    uint32_t value = 0;
    for (unsigned i = 0; i < count && i < 4; ++i) {
        const unsigned position = littleEndian ? i : count - 1 - i;
        value |= static_cast<uint32_t>(bytes[i]) << (8 * (position % 4));
    }
    return value;
}

bool I2cWideRegisterSlave::begin(bool read)
{
    if (!read) {
        m_written.clear();
        return true;
    }
    const uint32_t value = registerValue(m_pointer);
    m_toSend.clear();
    for (unsigned i = 0; i < m_dataBytes; ++i) {
        const unsigned position = m_dataLittleEndian ? i : m_dataBytes - 1 - i;
        // Positions past the fourth byte are sent as 0, because shifting a 32-bit value by 32 or
        // more is undefined.
        m_toSend.push_back(position < 4 ? static_cast<uint8_t>(value >> (8 * position)) : 0);
    }
    m_sent = 0;
    note("r", m_pointer, nullptr, 0);
    return true;
}

bool I2cWideRegisterSlave::write(uint8_t value)
{
    m_written.push_back(value);
    return true;
}

uint8_t I2cWideRegisterSlave::read()
{
    return m_sent < m_toSend.size() ? m_toSend[m_sent++] : 0xFF;
}

void I2cWideRegisterSlave::end()
{
    if (m_written.size() < m_addressBytes) {
        m_written.clear();
        return;
    }
    m_pointer = valueOf(m_written.data(), m_addressBytes, m_addressLittleEndian);
    // The pointer moves even when nothing is stored, which is how a master selects a register
    // before reading it. Storing needs exactly one full value after the address.
    if (m_written.size() == m_addressBytes + m_dataBytes) {
        const uint32_t value = valueOf(m_written.data() + m_addressBytes, m_dataBytes, m_dataLittleEndian);
        m_registers[m_pointer] = value;
        note("w", m_pointer, &value, static_cast<int>(2 * m_dataBytes));
    }
    m_written.clear();
}

} // namespace boardsim
