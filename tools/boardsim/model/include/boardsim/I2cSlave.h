// A device on the simulated I2C bus, addressed by its 7-bit address. The bus decodes the
// lines; a slave sees whole bytes.
#pragma once

#include <cstdint>

namespace boardsim {

class I2cSlave {
public:
    virtual ~I2cSlave() = default;
    // A transaction addressed to the slave begins; false leaves the address unacknowledged.
    virtual bool begin(bool read) { (void)read; return true; }
    // A byte the master wrote; false leaves it unacknowledged.
    virtual bool write(uint8_t value) = 0;
    // The next byte the master reads.
    virtual uint8_t read() = 0;
    // The transaction ended (stop, or a start that addresses anew).
    virtual void end() {}
};

} // namespace boardsim
