/*
 * Generates I2C conditions and bytes by switching the two lines and waiting the counts of the
 * delay table. Between steps SCL stays low, from start through every byte, so SDA may change
 * freely; only start and stop move SDA while SCL is high. With a readable SCL, the clock's high
 * phases in bytes also wait for a slave that stretches them.
 */
#include "I2cMaster.h"

#include "DelayLoop.h"
#include "ParallelStatus.h"

#include <algorithm>

namespace CKavrel {

void I2cMaster::requireOpen() const
{
    // The flag is a reference to the owner's state, so a port closed between two steps is noticed
    // at the next one.
    if (!m_portOpen)
        throw EParallel(PortNotConnected);
}

bool I2cMaster::sclHigh() const
{
    if (!m_sclReadable)
        throw EParPort();
    return m_lines.sclHigh();
}

bool I2cMaster::waitWhileStretched()
{
    // Each poll spends the budget by at least one count, so the wait ends even when a read
    // costs less than one loop iteration.
    const int64_t cost = std::max<int64_t>(m_delays.pollCost, 1);
    // With a budget of 500000 counts and a poll cost of 1000, 500 low polls are tolerated and the
    // next one throws.
    int64_t budget = m_delays.stretchBudget;
    bool stretched = false;
    while (!sclHigh()) {
        stretched = true;
        budget -= cost;
        if (budget < 0)
            throw EParallel(ClockStretchTooLong);
    }
    return stretched;
}

void I2cMaster::highPhase(int64_t delay)
{
    if (!m_sclReadable) {
        DelayLoop::run(delay);
        return;
    }
    // The first poll takes time itself, so its cost comes off the delay.
    DelayLoop::run(delay - m_delays.pollCost);
    waitWhileStretched();
}

void I2cMaster::start()
{
    requireOpen();
    // SDA goes up while SCL is still low; in a repeated start the other order would signal a stop.
    m_lines.releaseSda();
    DelayLoop::run(m_delays.lowAfterRelease);
    m_lines.releaseScl();
    DelayLoop::run(m_delays.lowAfterRelease);
    DelayLoop::run(m_delays.startSetup);
    m_lines.driveSdaLow();
    DelayLoop::run(m_delays.startHold);
    m_lines.driveSclLow();
}

void I2cMaster::stop()
{
    requireOpen();
    m_lines.driveSdaLow();
    DelayLoop::run(m_delays.stopDataSetup);
    m_lines.releaseScl();
    DelayLoop::run(m_delays.stopSetup);
    m_lines.releaseSda();
    DelayLoop::run(m_delays.busFree);
}

void I2cMaster::writeByte(uint8_t value)
{
    requireOpen();
    for (int bit = 7; bit >= 0; --bit) {
        if (value & (1u << bit)) {
            m_lines.releaseSda();
            DelayLoop::run(m_delays.lowAfterRelease);
        } else {
            m_lines.driveSdaLow();
            DelayLoop::run(m_delays.lowAfterDrive);
        }
        m_lines.releaseScl();
        highPhase(m_delays.high);
        m_lines.driveSclLow();
    }
    // Releasing SDA for the ninth clock lets the slave pull it low as its acknowledge.
    m_lines.releaseSda();
    DelayLoop::run(m_delays.lowAfterRelease);
    m_lines.releaseScl();
    highPhase(m_delays.highBeforeSampling);
    const bool notAcknowledged = m_lines.sdaHigh();
    // SCL goes low before the failure is thrown, so the caller can still issue a stop.
    m_lines.driveSclLow();
    if (notAcknowledged)
        throw EParallel(NoAcknowledge);
}

uint8_t I2cMaster::readByte(bool acknowledge)
{
    requireOpen();
    m_lines.releaseSda();
    DelayLoop::run(m_delays.lowAfterRelease);
    m_lines.releaseScl();
    // A slave stretches the clock before its first bit; once it lets go, SDA needs a moment.
    if (m_sclReadable) {
        // Two polls follow, the one below and the first inside waitWhileStretched, so both costs
        // come off.
        DelayLoop::run(m_delays.highBeforeSampling - 2 * m_delays.pollCost);
        const bool lowBeforePolling = !sclHigh();
        // The wait must stay the left operand: it has to run even when the first look found SCL
        // high.
        if (waitWhileStretched() && lowBeforePolling)
            DelayLoop::run(m_delays.settleAfterStretch);
    } else {
        DelayLoop::run(m_delays.highBeforeSampling);
    }
    unsigned value = m_lines.sdaHigh() ? 1u : 0u;
    m_lines.driveSclLow();
    for (int bit = 1; bit < 8; ++bit) {
        DelayLoop::run(m_delays.low);
        m_lines.releaseScl();
        highPhase(m_delays.highBeforeSampling);
        value = (value << 1) | (m_lines.sdaHigh() ? 1u : 0u);
        m_lines.driveSclLow();
    }
    if (acknowledge) {
        m_lines.driveSdaLow();
        DelayLoop::run(m_delays.lowAfterDrive);
    } else {
        // SDA is still released from the start of the byte, which the slave reads as no
        // acknowledge.
        DelayLoop::run(m_delays.low);
    }
    m_lines.releaseScl();
    highPhase(m_delays.high);
    m_lines.driveSclLow();
    return static_cast<uint8_t>(value);
}

void I2cMaster::readBytes(uint8_t* data, int length)
{
    if (length <= 0)
        throw EParallel(InvalidReadLength);
    // For three bytes the flags are true, true, false; the missing acknowledge tells the slave to
    // stop sending.
    for (int i = 0; i < length; ++i)
        data[i] = readByte(i + 1 < length);
}

} // namespace CKavrel
