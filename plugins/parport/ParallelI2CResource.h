// One parallel port driven as an I2C master: open with the line test, close, and the
// transfers, each under the port's lock from its timing set-up to its stop condition.
#pragma once

#include "BusTiming.h"
#include "CableDescription.h"
#include "PortLines.h"
#include "kvp/TablePlugin.h"

#include <mutex>

namespace CKavrel {

class I2cMaster;

class ParallelI2CResource : public kvp::Transport {
public:
    explicit ParallelI2CResource(uint16_t baseAddress);

    bool isOpen() override;
    // Converts the cable description, resets the lines and tests both; PortAlreadyOpen,
    // SdaLineStuck, SclLineStuck.
    void open(const kvp::PropertyList& deviceProperties) override;
    void close() override;

    // `address` is the 8-bit bus address; its bit 0 is replaced by the direction. An I2C
    // transfer that fails after its start condition ends with a stop condition.
    void i2cWrite(uint8_t address, const uint8_t* data, int length, int64_t frequency);
    void i2cRead(uint8_t address, uint8_t* data, int length, int64_t frequency);
    void i2cWriteThenRead(uint8_t address, const uint8_t* writeData, int writeLength,
                          uint8_t* readData, int readLength, int64_t frequency);
    void ddcSend(uint8_t address, const uint8_t* message, int length, int64_t frequency);
    // One DDC/CI reply (source, length byte, payload, checksum) into the buffer; returns the
    // bytes stored. InvalidDdcReply when the length byte lacks bit 7 or the reply does not fit.
    int ddcReceive(uint8_t address, uint8_t* reply, int length, int64_t frequency);

private:
    // Under the lock: the frequency's delay table from fresh measurements of the port.
    void setUpTiming(int64_t frequency);
    AccessCosts measureAccessCosts();
    void testLines();
    I2cMaster master();
    // Runs an I2C bus sequence; a failure after the start condition sends a stop first.
    template <class Sequence>
    void runWithStop(I2cMaster& master, Sequence&& sequence);

    std::timed_mutex m_lock;
    const uint16_t m_base;
    PortLines m_lines;
    CableDescription m_cable;
    bool m_sclReadable = true;
    int64_t m_frequency = 100000;
    bool m_open = false;
    DelayTable m_delays;
};

} // namespace CKavrel
