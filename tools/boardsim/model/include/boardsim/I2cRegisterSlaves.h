// Chips whose registers are reached straight over I2C, in two protocols:
//   I2cRegisterSlave   a 13-bit register address and the access size in a two-byte header
//                      (bit 7 of the first byte: read; bit 5: 16 bits; bit 6 always set; its
//                      low five bits address bits 12-8); 16-bit values written high byte
//                      first, read low byte first
//   I2cWideRegisterSlave  plain address bytes (a set count, in a set byte order), then the
//                      value's bytes (a set count and order); a write of the address alone
//                      points the next read
// Both keep their registers as 32-bit values and log every access in order ("r8 001a",
// "w16 0102 abcd"; "r 1234", "w 1234 5678"), which the control channel takes.
#pragma once

#include "boardsim/I2cSlave.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace boardsim {

// What both slaves share: the register values and the access log.
class I2cRegisterSpace : public I2cSlave {
public:
    void setRegister(uint32_t address, uint32_t value) { m_registers[address] = value; }
    uint32_t registerValue(uint32_t address) const;
    std::string takeLog();

protected:
    void note(const char* kind, uint32_t address, const uint32_t* value, int digits);

    std::map<uint32_t, uint32_t> m_registers;
    std::string m_log;
};

class I2cRegisterSlave : public I2cRegisterSpace {
public:
    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;
    void end() override;

private:
    std::vector<uint8_t> m_written;
    std::vector<uint8_t> m_toSend;
    size_t m_sent = 0;
};

class I2cWideRegisterSlave : public I2cRegisterSpace {
public:
    I2cWideRegisterSlave(unsigned addressBytes, unsigned dataBytes, bool addressLittleEndian, bool dataLittleEndian);

    bool begin(bool read) override;
    bool write(uint8_t value) override;
    uint8_t read() override;
    void end() override;

private:
    uint32_t valueOf(const uint8_t* bytes, unsigned count, bool littleEndian) const;

    unsigned m_addressBytes;
    unsigned m_dataBytes;
    bool m_addressLittleEndian;
    bool m_dataLittleEndian;
    uint32_t m_pointer = 0;
    std::vector<uint8_t> m_written;
    std::vector<uint8_t> m_toSend;
    size_t m_sent = 0;
};

} // namespace boardsim
