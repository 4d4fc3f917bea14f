/*
 * Plays I2C transactions on the simulated bus by setting the levels of SDA and SCL one step at a
 * time. write() and read() go through begin(), which sends a start and the address byte unless
 * m_open shows the same slave and direction. Bytes are made of clock() pulses; an empty result
 * means SCL stayed low too long and travels up as TimedOut. Failures, and requests without
 * keepOpen, end in abandon().
 */
#include "boardsim/AuxI2cMaster.h"

#include "boardsim/I2cBus.h"

namespace boardsim {

AuxI2cMaster::Outcome AuxI2cMaster::write(uint8_t address7, const std::vector<uint8_t>& bytes, bool keepOpen)
{
    const Outcome begun = begin(address7, false);
    if (begun != Outcome::Done)
        return begun;
    for (uint8_t value : bytes) {
        const std::optional<bool> acknowledged = writeByte(value);
        if (!acknowledged) {
            abandon();
            return Outcome::TimedOut;
        }
        if (!*acknowledged) {
            abandon();
            return Outcome::NotAcknowledged;
        }
    }
    if (!keepOpen)
        abandon();
    return Outcome::Done;
}

AuxI2cMaster::Outcome AuxI2cMaster::read(uint8_t address7, size_t count, bool keepOpen, std::vector<uint8_t>& bytes)
{
    const Outcome begun = begin(address7, true);
    if (begun != Outcome::Done)
        return begun;
    for (size_t i = 0; i < count; ++i) {
        // The last byte of the transaction is not acknowledged, so the slave lets SDA go.
        const std::optional<uint8_t> value = readByte(keepOpen || i + 1 < count);
        if (!value) {
            abandon();
            return Outcome::TimedOut;
        }
        // Bytes read before a time-out stay in `bytes`; DisplayPortSink::i2c() clears them.
        bytes.push_back(*value);
    }
    if (!keepOpen)
        abandon();
    return Outcome::Done;
}

// Sends a stop even when m_open is empty, as after a refused address byte.
void AuxI2cMaster::abandon()
{
    // A slave still stretching the clock is cut short, so the stop reaches the bus.
    m_bus.releaseStretch();
    stop();
    m_open.reset();
}

AuxI2cMaster::Outcome AuxI2cMaster::begin(uint8_t address7, bool read)
{
    if (m_open && m_open->address7 == address7 && m_open->read == read)
        return Outcome::Done;
    start();
    // The direction is the lowest bit: address 0x37 goes out as 0x6E for a write and 0x6F for a
    // read.
    const std::optional<bool> acknowledged = writeByte(static_cast<uint8_t>(address7 << 1 | (read ? 1 : 0)));
    if (!acknowledged || !*acknowledged) {
        abandon();
        return acknowledged ? Outcome::NotAcknowledged : Outcome::TimedOut;
    }
    m_open = Open{address7, read};
    return Outcome::Done;
}

void AuxI2cMaster::start()
{
    // Also a repeated start: SDA is released while SCL is still low.
    drive(true, false);
    drive(true, true);
    drive(false, true);
    drive(false, false);
}

void AuxI2cMaster::stop()
{
    // SDA goes low while SCL is low; its later rise with SCL high is what makes the stop.
    drive(false, false);
    drive(false, true);
    drive(true, true);
}

std::optional<bool> AuxI2cMaster::clock(bool sdaReleased)
{
    // SDA is set while SCL is low, because a change with SCL high would be a start or a stop.
    drive(sdaReleased, false);
    drive(sdaReleased, true);
    const auto deadline = Clock::now() + stretchLimit;
    while (!m_bus.scl()) {
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
    const bool sampled = m_bus.sda();
    drive(sdaReleased, false);
    return sampled;
}

std::optional<bool> AuxI2cMaster::writeByte(uint8_t value)
{
    for (int bit = 7; bit >= 0; --bit) {
        if (!clock(((value >> bit) & 1) != 0))
            return std::nullopt;
    }
    const std::optional<bool> sda = clock(true);
    if (!sda)
        return std::nullopt;
    // The slave acknowledges by holding SDA low.
    return !*sda;
}

std::optional<uint8_t> AuxI2cMaster::readByte(bool acknowledge)
{
    unsigned value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const std::optional<bool> sda = clock(true);
        if (!sda)
            return std::nullopt;
        value = (value << 1) | (*sda ? 1u : 0u);
    }
    // The ninth pulse pulls SDA low to acknowledge. The test is for a missing result, not for the
    // level sampled.
    if (!clock(!acknowledge))
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

void AuxI2cMaster::drive(bool sdaReleased, bool sclReleased)
{
    m_bus.setMasterLines(sdaReleased, sclReleased);
}

} // namespace boardsim
