/*
 * Builds Intel HEX text by appending to the caller's string. The address, data and end writers
 * pick a record type and payload and pass them to appendHexRecord, which writes the fields through
 * appendByte. Nothing is remembered between calls, so the caller sets the order of the lines.
 */
#include "HexLines.h"

namespace CKavrel {
namespace {

void appendByte(std::string& text, std::uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    text += digits[value >> 4];
    text += digits[value & 0x0F];
}

} // namespace

void appendHexRecord(std::string& text, std::uint8_t type, std::uint16_t offset, const std::uint8_t* data,
                     std::size_t length)
{
    // length must be at most 255: the count field holds its low 8 bits, while the loop writes
    // every byte.
    std::uint8_t sum = static_cast<std::uint8_t>(length) + static_cast<std::uint8_t>(offset >> 8) +
                       static_cast<std::uint8_t>(offset & 0xFF) + type;
    text += ':';
    appendByte(text, static_cast<std::uint8_t>(length));
    appendByte(text, static_cast<std::uint8_t>(offset >> 8));
    appendByte(text, static_cast<std::uint8_t>(offset & 0xFF));
    appendByte(text, type);
    for (std::size_t index = 0; index < length; ++index) {
        appendByte(text, data[index]);
        sum += data[index];
    }
    // The two's complement makes the bytes of a line add up to 0 modulo 256.
    appendByte(text, static_cast<std::uint8_t>(-sum));
    text += "\r\n";
}

void appendHexLinearAddress(std::string& text, std::uint16_t upper)
{
    // High byte first, whatever the machine's order: 0x0800 gives ":020000040800F2".
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)};
    appendHexRecord(text, 0x04, 0, bytes, sizeof bytes);
}

void appendHexData(std::string& text, std::uint16_t offset, const std::uint8_t* data, std::size_t length)
{
    appendHexRecord(text, 0x00, offset, data, length);
}

void appendHexEnd(std::string& text)
{
    appendHexRecord(text, 0x01, 0, nullptr, 0);
}

} // namespace CKavrel
