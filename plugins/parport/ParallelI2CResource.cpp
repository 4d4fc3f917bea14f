/*
 * Runs whole I2C and DDC/CI transfers on one parallel port. Each transfer takes the port's lock,
 * rebuilds the delay table for its own frequency and then drives the shared lines through a
 * short-lived I2cMaster. The port counts as open only once the lines have followed the line test.
 * Failures leave as exceptions: the I2C transfers go through runWithStop, which sends a stop
 * before rethrowing, while the DDC transfers issue their start and stop themselves.
 */
#include "ParallelI2CResource.h"

#include "DelayLoop.h"
#include "I2cMaster.h"
#include "ParallelStatus.h"

#include <windows.h>

namespace CKavrel {

namespace {

constexpr int64_t initialFrequency = 100000;
constexpr double lineTestWait = 10e-6;
constexpr int accessesPerMeasurement = 10;
constexpr uint8_t writeDirection = 0x00;
constexpr uint8_t readDirection = 0x01;
constexpr uint8_t ddcLengthFlag = 0x80;

uint8_t withDirection(uint8_t address, uint8_t direction)
{
    // An address of 0x81 becomes 0x80 for a write and stays 0x81 for a read, so bit 0 of the
    // caller's value has no effect.
    return static_cast<uint8_t>((address & 0xFE) | direction);
}

// Average seconds of one access, net of reading the counter.
template <class Access>
double timeAccess(Access&& access)
{
    // Giving up the rest of the time slice first makes it less likely that the thread is switched
    // out while the accesses are timed.
    Sleep(0);
    const int64_t start = PerformanceCounter::now();
    for (int i = 0; i < accessesPerMeasurement; ++i)
        access();
    // If ten accesses take 20 us once the counter's own cost is taken off, the result is 2 us.
    const int64_t elapsed = PerformanceCounter::now() - start - PerformanceCounter::overhead();
    return PerformanceCounter::toSeconds(elapsed) / accessesPerMeasurement;
}

void writeAll(I2cMaster& master, const uint8_t* data, int length)
{
    for (int i = 0; i < length; ++i)
        master.writeByte(data[i]);
}

} // namespace

ParallelI2CResource::ParallelI2CResource(uint16_t baseAddress)
    : m_base(baseAddress), m_lines(baseAddress), m_cable(CableDescription::fromProperties(CableDescription::defaultProperties()))
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    m_lines.reset();
    setUpTiming(initialFrequency);
}

bool ParallelI2CResource::isOpen()
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    return m_open;
}

void ParallelI2CResource::open(const kvp::PropertyList& deviceProperties)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    if (m_open)
        throw EParallel(PortAlreadyOpen);
    // The conversion comes first, so a bad description leaves the lines untouched. m_open is set
    // last, so a failed line test leaves the port closed and open can be tried again.
    m_cable = CableDescription::fromProperties(deviceProperties);
    m_lines.reset();
    testLines();
    m_open = true;
}

void ParallelI2CResource::close()
{
    // The lines stay as they are: closing only ends the use of the port.
    std::lock_guard<std::timed_mutex> hold(m_lock);
    m_open = false;
}

void ParallelI2CResource::testLines()
{
    const int64_t wait = DelayLoop::countFor(lineTestWait);
    m_lines.driveSdaLow();
    DelayLoop::run(wait);
    // A line held high fails this check, one held low fails the check after the release. SDA is
    // tested first, so it is the one reported when both lines are faulty.
    if (m_lines.sdaHigh())
        throw EParallel(SdaLineStuck);
    m_lines.releaseSda();
    DelayLoop::run(wait);
    if (!m_lines.sdaHigh())
        throw EParallel(SdaLineStuck);
    if (!m_sclReadable)
        return;
    m_lines.driveSclLow();
    DelayLoop::run(wait);
    if (m_lines.sclHigh())
        throw EParallel(SclLineStuck);
    m_lines.releaseScl();
    DelayLoop::run(wait);
    if (!m_lines.sclHigh())
        throw EParallel(SclLineStuck);
}

AccessCosts ParallelI2CResource::measureAccessCosts()
{
    AccessCosts costs;
    costs.secondsPerIteration = DelayLoop::secondsPerIteration();
    // The release writes follow the drive writes, so the measurement ends with SDA released.
    costs.driveSdaWrite = timeAccess([this] { m_lines.driveSdaLow(); });
    costs.releaseSdaWrite = timeAccess([this] { m_lines.releaseSda(); });
    costs.sdaRead = timeAccess([this] { m_lines.sdaHigh(); });
    return costs;
}

void ParallelI2CResource::setUpTiming(int64_t frequency)
{
    m_frequency = frequency;
    // Calibration precedes the measurement because measureAccessCosts also reports the loop's
    // seconds per iteration, which the table needs to turn times into counts.
    DelayLoop::calibrate();
    m_delays = computeDelayTable(m_frequency, measureAccessCosts());
}

I2cMaster ParallelI2CResource::master()
{
    return I2cMaster(m_lines, m_delays, m_open, m_sclReadable);
}

template <class Sequence>
void ParallelI2CResource::runWithStop(I2cMaster& master, Sequence&& sequence)
{
    // The start stands outside the try, so a failed start is not followed by a stop. The final
    // stop is outside as well: its failure reaches the caller without a second attempt.
    master.start();
    try {
        sequence();
    } catch (...) {
        try {
            master.stop();
        } catch (...) {
            // The transfer's own failure is the one to report.
        }
        throw;
    }
    master.stop();
}

void ParallelI2CResource::i2cWrite(uint8_t address, const uint8_t* data, int length, int64_t frequency)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    setUpTiming(frequency);
    I2cMaster bus = master();
    runWithStop(bus, [&] {
        bus.writeByte(withDirection(address, writeDirection));
        writeAll(bus, data, length);
    });
}

void ParallelI2CResource::i2cRead(uint8_t address, uint8_t* data, int length, int64_t frequency)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    setUpTiming(frequency);
    I2cMaster bus = master();
    runWithStop(bus, [&] {
        bus.writeByte(withDirection(address, readDirection));
        bus.readBytes(data, length);
    });
}

void ParallelI2CResource::i2cWriteThenRead(uint8_t address, const uint8_t* writeData, int writeLength,
                                           uint8_t* readData, int readLength, int64_t frequency)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    setUpTiming(frequency);
    I2cMaster bus = master();
    runWithStop(bus, [&] {
        bus.writeByte(withDirection(address, writeDirection));
        writeAll(bus, writeData, writeLength);
        // A second start without a stop keeps the bus between the two halves, so a register
        // pointer just written still applies to the read.
        bus.start();
        bus.writeByte(withDirection(address, readDirection));
        bus.readBytes(readData, readLength);
    });
}

void ParallelI2CResource::ddcSend(uint8_t address, const uint8_t* message, int length, int64_t frequency)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    setUpTiming(frequency);
    I2cMaster bus = master();
    bus.start();
    bus.writeByte(withDirection(address, writeDirection));
    writeAll(bus, message, length);
    bus.stop();
}

int ParallelI2CResource::ddcReceive(uint8_t address, uint8_t* reply, int length, int64_t frequency)
{
    std::lock_guard<std::timed_mutex> hold(m_lock);
    setUpTiming(frequency);
    I2cMaster bus = master();
    bus.start();
    bus.writeByte(withDirection(address, readDirection));
    const uint8_t source = bus.readByte(true);
    const uint8_t lengthByte = bus.readByte(true);
    if ((lengthByte & ddcLengthFlag) == 0) {
        bus.readByte(false);
        throw EParallel(InvalidDdcReply);
    }
    // Payload and checksum; the buffer is checked before anything is stored in it.
    const int count = (lengthByte & 0x7F) + 1;
    // A length byte of 0x85 announces 5 payload bytes: count is 6 and the buffer needs 8. Even an
    // empty reply, 0x80, needs 3.
    if (length < count + 2) {
        bus.readByte(false);
        throw EParallel(InvalidDdcReply);
    }
    reply[0] = source;
    reply[1] = lengthByte;
    bus.readBytes(reply + 2, count);
    bus.stop();
    return count + 2;
}

} // namespace CKavrel
