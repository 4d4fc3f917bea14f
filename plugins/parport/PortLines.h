// SDA and SCL through the registers of a standard parallel port and the default cable:
// data bit 7 set drives SDA low, control bit 3 clear drives SCL low, status bits 7 and 3 read
// the lines back. Whole registers are written from shadows.
#pragma once

#include <cstdint>

namespace CKavrel {

class PortLines {
public:
    explicit PortLines(uint16_t baseAddress);

    // The shadows' start values, written out, with both lines released.
    void reset();

    void driveSdaLow();
    void releaseSda();
    void driveSclLow();
    void releaseScl();
    bool sdaHigh() const;
    bool sclHigh() const;

private:
    void writeData();
    void writeControl();
    uint8_t readStatus() const;

    uint16_t m_base;
    uint8_t m_data;
    uint8_t m_control;
};

} // namespace CKavrel
