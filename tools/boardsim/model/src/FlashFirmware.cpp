/*
 * Simulates a chip's flash commands on a byte array, with a separate 64 KB buffer for staging
 * data. Data arrives either in two steps, loadBuffer and then program, or as one raw block that a
 * 0x10 message has armed. Both ways check a CRC and the range before they touch the flash, so a
 * refused write leaves it unchanged. Injected faults are used up one by one as messages or blocks
 * come in. An empty reply means that the chip stays silent, which is different from a kNak.
 */
#include "boardsim/FlashFirmware.h"

#include <algorithm>

namespace boardsim {

namespace {

constexpr uint8_t kAck = ChipFirmware::kWriteDone;
constexpr uint8_t kNak = ChipFirmware::kNak;

uint32_t bigEndian(const ChipFirmware::Bytes& bytes, size_t first, size_t count)
{
    uint32_t value = 0;
    for (size_t i = first; i < first + count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

// A new flash reads as erased, 0xFF throughout. A sector size of 0 makes the whole flash one
// sector.
FlashFirmware::FlashFirmware(uint32_t size, uint32_t sectorSize)
    : m_flash(size, 0xFF), m_sectorSize(sectorSize == 0 ? size : sectorSize)
{
}

// These handlers hold a plain pointer, so the object must outlive the firmware's use of them. The
// overload below shares ownership instead.
void FlashFirmware::install(ChipFirmware& firmware)
{
    for (uint8_t request : {0x10, 0x13, 0x19, 0x1A, 0x1B, 0x1C})
        firmware.setHandler(request, [this](const Bytes& message) { return answer(message); });
}

void FlashFirmware::install(const std::shared_ptr<FlashFirmware>& flash, ChipFirmware& firmware)
{
    for (uint8_t request : {0x10, 0x13, 0x19, 0x1A, 0x1B, 0x1C})
        firmware.setHandler(request, [flash](const Bytes& message) { return flash->answer(message); });
}

// CRC with polynomial 0x1021 and starting value 0x1021, high bit first; no bytes give 0x1021. Bits
// above 15 pile up in the wider variable, but they never move back down and the final cast drops
// them.
uint16_t FlashFirmware::crc16(const uint8_t* bytes, size_t count)
{
    unsigned value = 0x1021;
    for (size_t i = 0; i < count; ++i) {
        value ^= static_cast<unsigned>(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? ((value << 1) ^ 0x1021) : (value << 1);
    }
    return static_cast<uint16_t>(value);
}

void FlashFirmware::injectFault(Fault fault, unsigned count)
{
    m_fault = count == 0 ? Fault::none : fault;
    m_faultCount = m_fault == Fault::none ? 0 : count;
}

// Spends one count of the pending fault if it is of the asked kind, and clears the fault with the
// last one. A fault of another kind is left pending.
bool FlashFirmware::takeFault(Fault fault)
{
    if (m_fault != fault || m_faultCount == 0)
        return false;
    if (--m_faultCount == 0)
        m_fault = Fault::none;
    return true;
}

FlashFirmware::Bytes FlashFirmware::answer(const Bytes& message)
{
    // Withhold and refuse are tested before the command is decoded, so they hit whichever request
    // comes next. An empty message spends no fault.
    if (message.empty() || takeFault(Fault::withhold))
        return {};
    if (takeFault(Fault::refuse))
        return {kNak};
    switch (message[0]) {
    case 0x10:
        // A 0x10 with further bytes disarms a block armed earlier.
        m_rawArmed = message.size() == 1;
        return {}; // answered when the block has come
    case 0x13:
        return loadBuffer(message);
    case 0x19:
        return erase(message);
    case 0x1A:
        return program(message);
    case 0x1B:
        return read(message);
    case 0x1C:
        return checksum(message);
    default:
        return {};
    }
}

FlashFirmware::Bytes FlashFirmware::loadBuffer(const Bytes& message)
{
    if (message.size() < 3)
        return {};
    Bytes data(message.begin() + 3, message.end());
    // The middle byte is changed, index 2 of 4 for example, yet the load is still acknowledged.
    // The damage shows up later, when program() compares the CRC. An empty load spends no fault.
    if (!data.empty() && takeFault(Fault::corrupt))
        data[data.size() / 2] ^= 0x5A;
    uint32_t address = bigEndian(message, 1, 2);
    // Addresses wrap within the buffer: after 0xFFFF comes 0x0000.
    for (const uint8_t byte : data)
        m_buffer[address++ & 0xFFFF] = byte;
    m_bytesLoaded += data.size();
    return {kAck};
}

FlashFirmware::Bytes FlashFirmware::erase(const Bytes& message)
{
    if (message.size() != 3)
        return {};
    const uint32_t sector = bigEndian(message, 1, 2);
    // Sector 0xFFFF stands for the whole flash, so it is handled before the range check.
    if (sector == 0xFFFF) {
        std::fill(m_flash.begin(), m_flash.end(), 0xFF);
        return {kAck};
    }
    // Computed in 64 bits because the product can exceed 32: sector 0xFFFE of size 0x20000 would
    // start at 0x1FFFC0000.
    const uint64_t start = static_cast<uint64_t>(sector) * m_sectorSize;
    if (!inFlash(start, m_sectorSize))
        return {kNak};
    std::fill_n(m_flash.begin() + static_cast<long>(start), m_sectorSize, 0xFF);
    return {kAck};
}

FlashFirmware::Bytes FlashFirmware::program(const Bytes& message)
{
    // Layout: command, 3 address bytes, 0x0F, then 2 bytes each of buffer offset, count and CRC,
    // which makes 11.
    if (message.size() != 11 || message[4] != 0x0F)
        return {};
    const uint32_t address = bigEndian(message, 1, 3);
    const uint32_t buffer = bigEndian(message, 5, 2);
    const uint32_t count = bigEndian(message, 7, 2);
    const uint16_t expected = static_cast<uint16_t>(bigEndian(message, 9, 2));
    Bytes data(count);
    for (uint32_t i = 0; i < count; ++i)
        data[i] = m_buffer[(buffer + i) & 0xFFFF];
    if (crc16(data.data(), data.size()) != expected || !inFlash(address, count))
        return {kNak};
    // Bytes are replaced outright, whether or not the target was erased before.
    std::copy(data.begin(), data.end(), m_flash.begin() + address);
    return {kAck};
}

std::optional<uint8_t> FlashFirmware::rawBlock(const Bytes& block)
{
    if (!m_rawArmed)
        return std::nullopt;
    // One 0x10 admits one block, even if that block is then refused.
    m_rawArmed = false;
    return programBlock(block);
}

uint8_t FlashFirmware::programBlock(const Bytes& block)
{
    if (block.size() < 12)
        return kNak;
    const uint32_t address = bigEndian(block, 0, 4);
    const uint32_t count = bigEndian(block, 4, 4);
    // The block holds 4 address bytes, 4 count bytes, the data, 2 bytes that are not examined and
    // 2 of CRC. A count of 4 therefore needs 16 bytes, with the CRC at offsets 14 and 15.
    if (count != block.size() - 12)
        return kNak;
    Bytes data(block.begin() + 8, block.begin() + 8 + count);
    // Counted before the CRC and range checks, so blocks refused by those still add to the total.
    m_bytesLoaded += count;
    if (takeFault(Fault::corrupt) && !data.empty())
        data[data.size() / 2] ^= 0x5A;
    const uint16_t expected = static_cast<uint16_t>(bigEndian(block, 10 + count, 2));
    if (crc16(data.data(), data.size()) != expected || !inFlash(address, count))
        return kNak;
    std::copy(data.begin(), data.end(), m_flash.begin() + address);
    return kAck;
}

FlashFirmware::Bytes FlashFirmware::read(const Bytes& message) const
{
    if (message.size() != 5)
        return {};
    const uint32_t address = bigEndian(message, 1, 3);
    Bytes reply{0x1B};
    // The length is a single byte, so one request returns at most 255 bytes after the 0x1B.
    const Bytes bytes = flash(address, message[4]);
    reply.insert(reply.end(), bytes.begin(), bytes.end());
    return reply;
}

FlashFirmware::Bytes FlashFirmware::checksum(const Bytes& message) const
{
    if (message.size() != 7)
        return {};
    const uint32_t address = bigEndian(message, 1, 3);
    const uint32_t count = bigEndian(message, 4, 3);
    // This one address and count pair returns the id bytes in the place where the CRC would stand.
    if (address == 0xFF0000 && count == 0x200000)
        return {0x1C, m_manufacturer, m_device};
    const Bytes bytes = flash(address, count);
    const uint16_t crc = crc16(bytes.data(), bytes.size());
    return {0x1C, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
}

FlashFirmware::Bytes FlashFirmware::flash(uint32_t address, size_t count) const
{
    Bytes bytes;
    bytes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The 64-bit sum keeps an address near 0xFFFFFFFF from wrapping to the start. Positions
        // beyond the end read as 0xFF, like erased flash.
        const uint64_t at = static_cast<uint64_t>(address) + i;
        bytes.push_back(at < m_flash.size() ? m_flash[at] : 0xFF);
    }
    return bytes;
}

void FlashFirmware::setFlash(uint32_t address, const Bytes& bytes)
{
    // Bytes that would fall beyond the end are dropped.
    for (size_t i = 0; i < bytes.size() && address + i < m_flash.size(); ++i)
        m_flash[address + i] = bytes[i];
}

FlashFirmware::Bytes FlashFirmware::chipBuffer(uint32_t address, size_t count) const
{
    Bytes bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(m_buffer[(address + i) & 0xFFFF]);
    return bytes;
}

void FlashFirmware::setId(uint8_t manufacturer, uint8_t device)
{
    m_manufacturer = manufacturer;
    m_device = device;
}

} // namespace boardsim
