// The bit-banged I2C master: conditions, bytes and acknowledge bits with clock stretching,
// timed by a delay table. Every step fails with PortNotConnected while the port is closed.
#pragma once

#include "BusTiming.h"
#include "PortLines.h"

namespace CKavrel {

class I2cMaster {
public:
    I2cMaster(PortLines& lines, const DelayTable& delays, const bool& portOpen, bool sclReadable)
        : m_lines(lines), m_delays(delays), m_portOpen(portOpen), m_sclReadable(sclReadable)
    {
    }

    void start();   // also the repeated start
    void stop();
    // Fails with NoAcknowledge when the slave leaves SDA high on the acknowledge bit.
    void writeByte(uint8_t value);
    uint8_t readByte(bool acknowledge);
    // Reads `length` bytes, acknowledging all but the last; InvalidReadLength for none.
    void readBytes(uint8_t* data, int length);

private:
    void requireOpen() const;
    bool sclHigh() const;
    // After SCL is released: waits `delay` counts, then while a slave holds SCL low.
    void highPhase(int64_t delay);
    // Polls until SCL is high; true when at least one poll found it low.
    bool waitWhileStretched();

    PortLines& m_lines;
    const DelayTable& m_delays;
    const bool& m_portOpen;
    const bool m_sclReadable;
};

} // namespace CKavrel
