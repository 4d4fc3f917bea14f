// The firmware's fixed-width register requests on its register file (most significant byte
// first), beside the variable 0x46/0x47 ones:
//   0x06 AH AL                     16-bit read:  0x06 AH AL DH DL
//   0x07 AH AL DH DL               16-bit write: 0x0C (other 0x07 requests stay control requests)
//   0x50 A3 A2 A1 A0               32-bit read:  0x50 A3 A2 A1 A0 D3 D2 D1 D0
//   0x51 A3 A2 A1 A0 D3 D2 D1 D0   32-bit write: 0x0C
// and an index/data register pair: the data register's bytes are those of the bank that the
// index register's value selects, whichever request reaches them.
//
// Control commands, after "chip" (addresses hexadecimal, widths decimal):
//   chip reg-indexed <addr> <index reg> <data reg> <width>   the pair, registers of <width> bytes
//   chip reg-bank <addr> <index> <count>                     the first bytes of one bank
#pragma once

#include "boardsim/ChipFirmware.h"

#include <map>
#include <string>
#include <vector>

namespace boardsim {

class DdcChip;

void addFixedRegisterRequests(ChipFirmware& firmware);

class IndexedRegisterPair : public ChipFirmware::RegisterWindow {
public:
    IndexedRegisterPair(const ChipFirmware& firmware, uint32_t indexAddress, uint32_t dataAddress, uint32_t width);

    bool holds(uint32_t address) const override;
    uint8_t get(uint32_t address) const override;
    void set(uint32_t address, uint8_t value) override;

    // Bytes of the bank of `index` from the data register's first byte on.
    std::vector<uint8_t> bank(uint32_t index, size_t count) const;

private:
    uint32_t currentIndex() const;

    const ChipFirmware& m_firmware;
    uint32_t m_indexAddress;
    uint32_t m_dataAddress;
    uint32_t m_width;
    std::map<uint32_t, std::map<uint32_t, uint8_t>> m_banks; // index -> offset -> byte
};

// "chip reg-..." of the chip; false for a word that is none of them.
bool registerChipCommand(DdcChip& chip, const std::vector<std::string>& words, std::string& reply);

} // namespace boardsim
