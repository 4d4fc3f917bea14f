/*
 * Turns requests to pull or release a bus line into whole-register writes. Each request changes
 * one bit of a shadow byte and writes that byte out, so the other pins keep their start levels
 * without the register being read. Line levels come from a new read of the status register each
 * time.
 */
#include "PortLines.h"

#include <dlportio.h>

namespace CKavrel {

namespace {

constexpr uint8_t dataStart = 0xFF;
constexpr uint8_t controlStart = 0x4F;
constexpr uint8_t sdaDriveBit = 0x80;   // data register
constexpr uint8_t sclReleaseBit = 0x08; // control register
constexpr uint8_t sdaReadMask = 0x80;   // status register
constexpr uint8_t sclReadMask = 0x08;   // status register

constexpr uint16_t dataOffset = 0;
constexpr uint16_t statusOffset = 1;
constexpr uint16_t controlOffset = 2;

} // namespace

PortLines::PortLines(uint16_t baseAddress) : m_base(baseAddress), m_data(dataStart), m_control(controlStart)
{
}

void PortLines::reset()
{
    // 0xFF alone would hold SDA low, so releaseSda must follow: the data register receives 0x7F.
    // 0x4F already has the SCL release bit set.
    m_data = dataStart;
    m_control = controlStart;
    releaseScl();
    releaseSda();
}

void PortLines::driveSdaLow()
{
    m_data |= sdaDriveBit;
    writeData();
}

void PortLines::releaseSda()
{
    m_data &= static_cast<uint8_t>(~sdaDriveBit);
    writeData();
}

void PortLines::driveSclLow()
{
    m_control &= static_cast<uint8_t>(~sclReleaseBit);
    writeControl();
}

void PortLines::releaseScl()
{
    m_control |= sclReleaseBit;
    writeControl();
}

bool PortLines::sdaHigh() const
{
    return (readStatus() & sdaReadMask) != 0;
}

bool PortLines::sclHigh() const
{
    return (readStatus() & sclReadMask) != 0;
}

void PortLines::writeData()
{
    DlPortWritePortUchar(m_base + dataOffset, m_data);
}

void PortLines::writeControl()
{
    DlPortWritePortUchar(m_base + controlOffset, m_control);
}

uint8_t PortLines::readStatus() const
{
    return DlPortReadPortUchar(m_base + statusOffset);
}

} // namespace CKavrel
