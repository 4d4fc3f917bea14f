/*
 * Reads Intel HEX text one character at a time and puts its data records into an image. Each layer
 * builds on the one below: records from bytes, bytes from digits, digits from a single
 * bounds-checked character read. The position, the running checksum and the address base are
 * shared state, so the order of the reads matters. An error throws at once, and records already
 * stored stay in the image.
 */
#include "buffer/HEXFileParser.h"

#include "buffer/BufferErrors.h"

namespace Kavrel {

void HEXFileParser::parse(Buffer& image)
{
    while (!m_ended)
        readRecord(image);
    // After the end record only blanks and line ends may follow.
    while (m_position < m_text.size())
        readLineEnd();
}

std::uint8_t HEXFileParser::nextCharacter()
{
    if (m_position >= m_text.size())
        throw EHEXFileParser::unexpectedEnd();
    return m_text[m_position++];
}

void HEXFileParser::skipBlanks()
{
    while (m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
        ++m_position;
}

void HEXFileParser::readLineEnd()
{
    skipBlanks();
    if (nextCharacter() != '\r')
        throw EHEXFileParser::unexpectedCharacter();
    // The carriage return is required, the line feed after it optional.
    if (m_position < m_text.size() && m_text[m_position] == '\n')
        ++m_position;
}

int HEXFileParser::readDigit()
{
    const std::uint8_t c = nextCharacter();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw EHEXFileParser::unexpectedCharacter();
}

std::uint8_t HEXFileParser::readByte()
{
    const int high = readDigit();
    const std::uint8_t value = static_cast<std::uint8_t>((high << 4) | readDigit());
    // The sum wraps at 256 and takes in the checksum byte too, once that is read.
    m_sum = static_cast<std::uint8_t>(m_sum + value);
    return value;
}

void HEXFileParser::readRecord(Buffer& image)
{
    skipBlanks();
    if (nextCharacter() != ':')
        throw EHEXFileParser::unexpectedCharacter();
    m_sum = 0;
    const std::uint8_t count = readByte();
    const std::uint16_t offset = static_cast<std::uint16_t>((readByte() << 8) | readByte());
    const std::uint8_t type = readByte();
    std::vector<std::uint8_t> data;
    switch (type) {
    // Types 03 and 05 are read only so that the checksum comes out right; their data is then
    // dropped.
    case 0x00:
    case 0x03:
    case 0x05:
        for (int index = 0; index < count; ++index)
            data.push_back(readByte());
        break;
    case 0x01:
        m_ended = true;
        break;
    case 0x02:
    case 0x04: {
        const std::uint32_t value = static_cast<std::uint32_t>((readByte() << 8) | readByte());
        // The new base replaces the old one. Type 04 with 0x0800 gives 0x08000000, so offset
        // 0x0010 means 0x08000010; type 02 with 0x1000 gives 0x10000.
        m_base = type == 0x02 ? value * 16 : value * 65536;
        break;
    }
    default:
        throw EHEXFileParser::unknownRecordType();
    }
    // Must be taken before the next readByte(), which changes m_sum. For :00000001FF the sum is
    // 0x01 and the expected byte 0xFF.
    const std::uint8_t expected = static_cast<std::uint8_t>(-m_sum);
    if (readByte() != expected)
        throw EHEXFileParser::checksumMismatch();
    if (type == 0x00) {
        const std::uint32_t address = m_base + offset;
        if (image.records().count(address) == 0) {
            // fillHoles adds nothing for zero bytes, so an empty data record is entered directly.
            if (data.empty())
                image.addRecord(Buffer::RecordRef(new Buffer::Record(address, 0)));
            else
                image.fillHoles(address, data.data(), static_cast<std::uint32_t>(data.size()));
        }
    }
    // The end record may be the last thing in the file, without a line end.
    if (!m_ended)
        readLineEnd();
}

} // namespace Kavrel
