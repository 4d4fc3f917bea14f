/*
 * Adds register access to a simulated chip: fixed-width read and write requests, and an index/data
 * register pair with banks behind it. The request handlers work on the firmware's own register
 * map. The pair reads its index from that map at each access and uses it to choose the bank that
 * the data registers show. Two control commands create such a pair and dump one of its banks.
 */
#include "boardsim/RegisterFirmware.h"

#include "boardsim/DdcChip.h"
#include "boardsim/HexText.h"

#include <memory>

namespace boardsim {
namespace {

using Bytes = ChipFirmware::Bytes;

// Big-endian; the caller must have checked that the message holds first + count bytes.
uint32_t valueAt(const Bytes& message, size_t first, size_t count)
{
    uint32_t value = 0;
    for (size_t i = first; i < first + count; ++i)
        value = (value << 8) | message[i];
    return value;
}

// A read of `width` bytes at the address of `width` bytes: the request echoed, then the value.
ChipFirmware::Handler fixedRead(ChipFirmware& firmware, size_t width)
{
    return [&firmware, width](const Bytes& message) {
        if (message.size() != 1 + width)
            return Bytes{};
        Bytes reply = message;
        // With width 2, the request 06 12 34 is answered by 06 12 34 and the two bytes at 0x1234.
        const Bytes value = firmware.registers(valueAt(message, 1, width), width);
        reply.insert(reply.end(), value.begin(), value.end());
        return reply;
    };
}

// With width 2, 07 12 34 AB CD stores AB CD from 0x1234. The handler refers to the firmware, which
// must therefore outlive it.
ChipFirmware::Handler fixedWrite(ChipFirmware& firmware, size_t width)
{
    return [&firmware, width](const Bytes& message) {
        if (message.size() != 1 + 2 * width) // 0x07 of another length is a control request
            return width == 2 ? Bytes{ChipFirmware::kWriteDone} : Bytes{};
        firmware.setRegisters(valueAt(message, 1, width), Bytes(message.begin() + 1 + static_cast<long>(width), message.end()));
        return Bytes{ChipFirmware::kWriteDone};
    };
}

void requireWords(const std::vector<std::string>& words, size_t count)
{
    if (words.size() < count)
        throw CommandError("missing arguments");
}

} // namespace

void addFixedRegisterRequests(ChipFirmware& firmware)
{
    firmware.setHandler(0x06, fixedRead(firmware, 2));
    firmware.setHandler(0x07, fixedWrite(firmware, 2));
    firmware.setHandler(0x50, fixedRead(firmware, 4));
    firmware.setHandler(0x51, fixedWrite(firmware, 4));
}

IndexedRegisterPair::IndexedRegisterPair(const ChipFirmware& firmware, uint32_t indexAddress, uint32_t dataAddress,
                                         uint32_t width)
    : m_firmware(firmware), m_indexAddress(indexAddress), m_dataAddress(dataAddress), m_width(width)
{
}

// Subtracting after the lower check avoids computing the end address, which could overflow. A pair
// at 0x2010 with width 2 holds 0x2010 and 0x2011.
bool IndexedRegisterPair::holds(uint32_t address) const
{
    return address >= m_dataAddress && address - m_dataAddress < m_width;
}

uint32_t IndexedRegisterPair::currentIndex() const
{
    return valueAt(m_firmware.registers(m_indexAddress, m_width), 0, m_width);
}

// Expects an address that holds() accepts, since banks are keyed by the offset from the data
// address. Looking up with find() keeps reads from creating banks.
uint8_t IndexedRegisterPair::get(uint32_t address) const
{
    const auto bank = m_banks.find(currentIndex());
    if (bank == m_banks.end())
        return 0;
    const auto found = bank->second.find(address - m_dataAddress);
    return found == bank->second.end() ? 0 : found->second;
}

void IndexedRegisterPair::set(uint32_t address, uint8_t value)
{
    // The index is read at the moment of the write, so the index registers must be set before the
    // data registers.
    m_banks[currentIndex()][address - m_dataAddress] = value;
}

std::vector<uint8_t> IndexedRegisterPair::bank(uint32_t index, size_t count) const
{
    std::vector<uint8_t> bytes(count, 0);
    const auto found = m_banks.find(index);
    if (found == m_banks.end())
        return bytes;
    // Bytes never set stay 0, and offsets at or beyond count are left out.
    for (const auto& [offset, value] : found->second)
        if (offset < count)
            bytes[offset] = value;
    return bytes;
}

// Returns false for a verb it does not handle and leaves reply alone. The words must not be empty;
// words[0] is the verb and words[1] names the chip.
bool registerChipCommand(DdcChip& chip, const std::vector<std::string>& words, std::string& reply)
{
    const std::string& verb = words[0];
    ChipFirmware& firmware = chip.firmware();
    if (verb == "reg-indexed") {
        requireWords(words, 5);
        const auto width = static_cast<uint32_t>(parseDecimal(words[4]));
        // The index is gathered into 32 bits, so four bytes is the most it can have.
        if (width == 0 || width > 4)
            throw CommandError("width must be 1 to 4");
        firmware.setRegisterWindow(std::make_shared<IndexedRegisterPair>(
            firmware, static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)),
            static_cast<uint32_t>(parseHex(words[3], 0xFFFFFFFF)), width));
        return true;
    }
    if (verb == "reg-bank") {
        requireWords(words, 4);
        // The window may be absent or of another type, and both give null here.
        const auto* pair = dynamic_cast<const IndexedRegisterPair*>(firmware.registerWindow());
        if (pair == nullptr)
            throw CommandError("chip has no indexed register pair: " + words[1]);
        reply = formatBytes(pair->bank(static_cast<uint32_t>(parseHex(words[2], 0xFFFFFFFF)), parseDecimal(words[3])));
        return true;
    }
    return false;
}

} // namespace boardsim
