// The chip firmware's memories and the requests that reach them (multi-byte fields most
// significant byte first; unwritten bytes read as 0):
//   0x52 A3 A2 A1 A0 N3 N2 N1 N0    RAM read: 0x52 and the N bytes
//   0x53 A3 A2 A1 A0 <bytes>        RAM write: 0x0C
//   0x13 AH AL <bytes>              write into the first 64 KiB of RAM, where the chip buffer
//                                   lies: 0x0C
//   0x56 I A3 A2 A1 A0 N3 N2 N1 N0  read of address space I: 0x56 and the N bytes
//   0x57 I A3 A2 A1 A0 <bytes>      write of address space I: 0x0C
//   0x17 AH AL N                    NVRAM read: 0x17 and the N bytes
//   0x15 BH BL AH AL NH NL          NVRAM write of N bytes from RAM at B: 0x0C
// The register requests (0x46/0x47, and 0x06, the word reads of RamRead's "UsingRegisters") stay
// the register file's (ChipFirmware, RegisterFirmware).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace boardsim {

class ChipFirmware;

class RamFirmware {
public:
    using Bytes = std::vector<uint8_t>;

    // Serves the requests above for `firmware` from now on.
    explicit RamFirmware(ChipFirmware& firmware);
    RamFirmware(const RamFirmware&) = delete;
    RamFirmware& operator=(const RamFirmware&) = delete;

    void setRam(uint32_t address, const Bytes& values) { store(m_ram, address, values); }
    Bytes ram(uint32_t address, size_t count) const { return load(m_ram, address, count); }
    // Whether the byte at the address was ever written.
    bool ramWritten(uint32_t address) const { return m_ram.count(address) != 0; }
    void setSpace(uint8_t index, uint32_t address, const Bytes& values) { store(m_spaces[index], address, values); }
    Bytes space(uint8_t index, uint32_t address, size_t count) const;
    void setNvram(uint16_t address, const Bytes& values);
    Bytes nvram(uint16_t address, size_t count) const;

private:
    using Memory = std::map<uint32_t, uint8_t>;
    static void store(Memory& memory, uint32_t address, const Bytes& values);
    static Bytes load(const Memory& memory, uint32_t address, size_t count);

    Bytes read(const Bytes& message, size_t addressAt, const Memory& memory) const;
    Bytes nvramRead(const Bytes& message) const;
    Bytes nvramWrite(const Bytes& message);

    Memory m_ram;
    std::map<uint8_t, Memory> m_spaces;
    Memory m_nvram; // 16-bit addresses
};

} // namespace boardsim
