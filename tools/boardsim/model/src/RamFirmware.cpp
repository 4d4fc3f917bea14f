/*
 * Gives a simulated chip byte-addressed RAM, numbered memory spaces and NVRAM, and answers the
 * commands that read and write them. The constructor installs one handler per command code; each
 * checks the message length, decodes big-endian fields and works on the maps. A message of the
 * wrong length gets an empty reply, a write gets kDone, and a read gets the command byte followed
 * by the data. Memory is sparse, and bytes not yet stored read as 0.
 */
#include "boardsim/RamFirmware.h"

#include "boardsim/ChipFirmware.h"

namespace boardsim {

namespace {

constexpr uint8_t kDone = ChipFirmware::kWriteDone;

// The caller must have checked that bytes reaches at + count.
uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

std::vector<uint8_t> tail(const std::vector<uint8_t>& bytes, size_t from)
{
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(from), bytes.end());
}

} // namespace

// The handlers capture this, so the object must stay at the same address for as long as the
// firmware can call them.
RamFirmware::RamFirmware(ChipFirmware& firmware)
{
    firmware.setHandler(0x52, [this](const Bytes& message) { return read(message, 1, m_ram); });
    firmware.setHandler(0x53, [this](const Bytes& message) {
        // An address with no data passes this check: it stores nothing and is still acknowledged.
        if (message.size() < 5)
            return Bytes{};
        setRam(bigEndian(message, 1, 4), tail(message, 5));
        return Bytes{kDone};
    });
    // The short form of 0x53, with a 16-bit address.
    firmware.setHandler(0x13, [this](const Bytes& message) {
        if (message.size() < 3)
            return Bytes{};
        setRam(bigEndian(message, 1, 2), tail(message, 3));
        return Bytes{kDone};
    });
    firmware.setHandler(0x56, [this](const Bytes& message) {
        if (message.size() != 10)
            return Bytes{};
        // Indexing creates the space if it is new, and an empty space reads as zeros.
        return read(message, 2, m_spaces[message[1]]);
    });
    firmware.setHandler(0x57, [this](const Bytes& message) {
        if (message.size() < 6)
            return Bytes{};
        setSpace(message[1], bigEndian(message, 2, 4), tail(message, 6));
        return Bytes{kDone};
    });
    firmware.setHandler(0x17, [this](const Bytes& message) { return nvramRead(message); });
    firmware.setHandler(0x15, [this](const Bytes& message) { return nvramWrite(message); });
}

// Addresses are 32-bit and wrap, so the byte after 0xFFFFFFFF goes to address 0; load() wraps the
// same way.
void RamFirmware::store(Memory& memory, uint32_t address, const Bytes& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        memory[address + static_cast<uint32_t>(i)] = values[i];
}

RamFirmware::Bytes RamFirmware::load(const Memory& memory, uint32_t address, size_t count)
{
    Bytes values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto found = memory.find(address + static_cast<uint32_t>(i));
        values.push_back(found == memory.end() ? 0 : found->second);
    }
    return values;
}

RamFirmware::Bytes RamFirmware::space(uint8_t index, uint32_t address, size_t count) const
{
    const auto found = m_spaces.find(index);
    return found == m_spaces.end() ? Bytes(count, 0) : load(found->second, address, count);
}

// NVRAM addresses wrap after 0xFFFF.
void RamFirmware::setNvram(uint16_t address, const Bytes& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        m_nvram[static_cast<uint16_t>(address + i)] = values[i];
}

RamFirmware::Bytes RamFirmware::nvram(uint16_t address, size_t count) const
{
    Bytes values;
    for (size_t i = 0; i < count; ++i) {
        const auto found = m_nvram.find(static_cast<uint16_t>(address + i));
        values.push_back(found == m_nvram.end() ? 0 : found->second);
    }
    return values;
}

// [command, (space,) A3..A0, N3..N0] with the address at `addressAt`.
RamFirmware::Bytes RamFirmware::read(const Bytes& message, size_t addressAt, const Memory& memory) const
{
    if (message.size() != addressAt + 8)
        return {};
    const uint32_t address = bigEndian(message, addressAt, 4);
    const uint32_t count = bigEndian(message, addressAt + 4, 4);
    // The count comes from the message, so it is limited to 64 KiB before load() reserves space
    // for it.
    if (count > 0x10000)
        return {};
    Bytes reply{message[0]};
    const Bytes values = load(memory, address, count);
    reply.insert(reply.end(), values.begin(), values.end());
    return reply;
}

RamFirmware::Bytes RamFirmware::nvramRead(const Bytes& message) const
{
    if (message.size() != 4)
        return {};
    Bytes reply{0x17};
    const Bytes values = nvram(static_cast<uint16_t>(bigEndian(message, 1, 2)), message[3]);
    reply.insert(reply.end(), values.begin(), values.end());
    return reply;
}

// The message carries no data, only a RAM address, an NVRAM address and a count, so RAM must be
// filled first. With AA BB in RAM at 0x8000, the message 15 80 00 00 10 00 02 copies them to NVRAM
// 0x0010.
RamFirmware::Bytes RamFirmware::nvramWrite(const Bytes& message)
{
    if (message.size() != 7)
        return {};
    const uint32_t buffer = bigEndian(message, 1, 2);
    const auto address = static_cast<uint16_t>(bigEndian(message, 3, 2));
    const uint32_t count = bigEndian(message, 5, 2);
    setNvram(address, load(m_ram, buffer, count));
    return {kDone};
}

} // namespace boardsim
