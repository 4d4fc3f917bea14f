// The chip's flash and its chip buffer, served through the chip firmware's requests:
//   0x13 B15..0 data...                 the data into the chip buffer at B: 0x0C
//   0x19 S15..0                         erase sector S (0xFFFF the whole flash): 0x0C, 0x0B off the flash
//   0x1A F23..0 0x0F B15..0 N15..0 C15..0   program N buffer bytes from B at F when their CRC-16 is C:
//                                       0x0C, else 0x0B (and 0x0B off the flash)
//   0x1B A23..0 n                       read: 0x1B and the n bytes at A
//   0x1C A23..0 S23..0                  0x1C and the CRC-16 of S bytes at A; for FF0000/200000 the
//                                       manufacturer and the device id
//   0x10                                the next raw block (A31..0 N31..0 data 00 00 C15..0) is
//                                       programmed when its CRC matches; its answer, 0x0C or 0x0B,
//                                       is the answer to the 0x10 (see `rawBlock`)
// The flash starts erased (0xFF); its size and sector size are settable. Faults for tests: a
// byte corrupted on its way into the chip buffer or in a raw block, refusals (0x0B) and withheld
// answers of the next requests.
#pragma once

#include "boardsim/ChipFirmware.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace boardsim {

class FlashFirmware {
public:
    using Bytes = ChipFirmware::Bytes;

    explicit FlashFirmware(uint32_t size = 0x100000, uint32_t sectorSize = 0x1000);

    // Serves the flash requests of `firmware` from now on; the firmware must not outlive this.
    void install(ChipFirmware& firmware);
    // The same, the handlers holding the flash.
    static void install(const std::shared_ptr<FlashFirmware>& flash, ChipFirmware& firmware);

    // The answer to a flash request; empty for a withheld one or a malformed request.
    Bytes answer(const Bytes& message);
    // A block that came on the raw channel. Returns the answer (0x0C or 0x0B) when a 0x10 had
    // announced it, else nothing (the bytes are not a block).
    std::optional<uint8_t> rawBlock(const Bytes& block);
    bool expectsRawBlock() const { return m_rawArmed; }
    // Programs a block image (A31..0 N31..0 data 00 00 C15..0) when it is whole and its CRC
    // matches: 0x0C, else 0x0B.
    uint8_t programBlock(const Bytes& block);

    Bytes flash(uint32_t address, size_t count) const;
    void setFlash(uint32_t address, const Bytes& bytes);
    Bytes chipBuffer(uint32_t address, size_t count) const;
    void setId(uint8_t manufacturer, uint8_t device);
    uint32_t size() const { return static_cast<uint32_t>(m_flash.size()); }
    // Bytes that reached the chip buffer and raw blocks, since the start (the wire's load).
    uint64_t bytesLoaded() const { return m_bytesLoaded; }

    enum class Fault { none, corrupt, refuse, withhold };
    // The next `count` loads (corrupt: one byte of the next 0x13 or raw block) or requests.
    void injectFault(Fault fault, unsigned count);

    static uint16_t crc16(const uint8_t* bytes, size_t count);

private:
    Bytes loadBuffer(const Bytes& message);
    Bytes erase(const Bytes& message);
    Bytes program(const Bytes& message);
    Bytes read(const Bytes& message) const;
    Bytes checksum(const Bytes& message) const;
    bool takeFault(Fault fault);
    bool inFlash(uint64_t address, uint64_t count) const { return address + count <= m_flash.size(); }

    Bytes m_flash;
    Bytes m_buffer = Bytes(0x10000, 0x00);
    uint32_t m_sectorSize;
    uint8_t m_manufacturer = 0xC2;
    uint8_t m_device = 0x20;
    bool m_rawArmed = false;
    uint64_t m_bytesLoaded = 0;
    Fault m_fault = Fault::none;
    unsigned m_faultCount = 0;
};

} // namespace boardsim
