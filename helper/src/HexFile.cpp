/*
 * Reads Intel HEX text into a memory image and writes an image back as text. parse must run before
 * image: it walks the bytes with one shared position, collects the data records and widens the
 * address span from which image sizes its result. hexText cuts the stored bytes into records and
 * adds an address record where the upper 16 bits change. Syntax faults leave the parser as
 * exceptions.
 */
#include "HexFile.h"

#include "HelperExceptions.h"
#include "HexLines.h"

#include <algorithm>

namespace CKavrel {
namespace {

constexpr std::uint32_t kBytesPerRecord = 32;

} // namespace

// Keeps a reference, so the caller's bytes must outlive the parser.
HEXFileParser::HEXFileParser(const std::vector<std::uint8_t>& text) : m_text(text) {}

void HEXFileParser::parse()
{
    while (!m_ended)
        readRecord();
    // A file may stop right after the end record; otherwise only line ends, with optional blanks
    // before them, may follow.
    while (m_position < m_text.size())
        requireLineEnd();
}

void HEXFileParser::skipBlanks()
{
    while (m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
        ++m_position;
    if (m_position >= m_text.size())
        throw EHEXFileParser::unexpectedEnd();
}

void HEXFileParser::requireLineEnd()
{
    skipBlanks();
    // The carriage return is required and the line feed optional, so a line feed alone is refused.
    if (m_text[m_position] != '\r')
        throw EHEXFileParser::unexpectedCharacter();
    ++m_position;
    if (m_position < m_text.size() && m_text[m_position] == '\n')
        ++m_position;
}

int HEXFileParser::readDigit()
{
    if (m_position >= m_text.size())
        throw EHEXFileParser::unexpectedEnd();
    const std::uint8_t c = m_text[m_position++];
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
    // The first digit is read in its own statement, since C++ leaves the order of two calls in one
    // expression open.
    const int high = readDigit();
    const std::uint8_t value = static_cast<std::uint8_t>(high * 16 + readDigit());
    m_sum += value;
    return value;
}

void HEXFileParser::readRecord()
{
    skipBlanks();
    if (m_text[m_position] != ':')
        throw EHEXFileParser::unexpectedCharacter();
    ++m_position;
    m_sum = 0;
    const std::uint8_t length = readByte();
    const std::uint8_t offsetHigh = readByte();
    const std::uint16_t offset = static_cast<std::uint16_t>(offsetHigh * 256 + readByte());
    const std::uint8_t type = readByte();
    switch (type) {
    case 0x00: {
        Record record{m_base + offset, {}};
        record.data.reserve(length);
        for (int index = 0; index < length; ++index)
            record.data.push_back(readByte());
        m_lowest = std::min(m_lowest, record.address);
        m_highest = std::max<std::uint64_t>(m_highest, std::uint64_t{record.address} + length);
        // Refused before the image is made: no span beyond 2^32, none that costs gigabytes.
        MemoryImage::requireRange(m_lowest, m_highest - m_lowest);
        m_records.push_back(std::move(record));
        break;
    }
    case 0x01:
        m_ended = true;
        break;
    case 0x02:
    case 0x04: {
        const std::uint8_t b1 = readByte();
        const std::uint32_t value = b1 * 256u + readByte();
        // Stays in force for later data records. Value 0x1000 gives base 0x10000 for type 2 and
        // 0x10000000 for type 4.
        m_base = type == 0x02 ? value * 16 : value * 65536;
        break;
    }
    case 0x03:
    case 0x05:
        // The values are dropped, yet the bytes must pass through readByte to count in the
        // checksum.
        for (int index = 0; index < length; ++index)
            readByte();
        break;
    default:
        throw EHEXFileParser::unknownRecordType();
    }
    if (!m_ended) {
        // Taken before the checksum byte is read, since readByte adds that to the sum as well. For
        // :0100000041BE the sum is 0x42 and its negative, modulo 256, is 0xBE.
        const std::uint8_t expected = static_cast<std::uint8_t>(-m_sum);
        if (readByte() != expected)
            throw EHEXFileParser::badChecksum();
        requireLineEnd();
        return;
    }
    // The end record's checksum is read but not compared: its length byte is not honoured.
    readByte();
}

MemoryImage HEXFileParser::image() const
{
    MemoryImage image;
    if (m_records.empty())
        return image;
    image.extendToCover(m_lowest, static_cast<std::uint32_t>(m_highest - m_lowest));
    for (const Record& record : m_records) {
        const std::vector<std::uint8_t> valid(record.data.size(), 1);
        image.write(record.address, record.data.data(), valid.data(), static_cast<std::uint32_t>(record.data.size()));
    }
    return image;
}

std::string hexText(const MemoryImage& image)
{
    std::string text;
    std::uint32_t address = image.start();
    std::uint32_t left = image.size();
    // Block 0 is the reader's starting base, so an image starting below 64 KiB gets no leading
    // address record.
    std::uint32_t lastBlock = 0;
    std::size_t offset = 0;
    while (left > 0) {
        std::uint32_t count = std::min(kBytesPerRecord, left);
        const std::uint32_t block = address & 0xFFFF0000u;
        const std::uint64_t blockEnd = static_cast<std::uint64_t>(block) + 0x10000;
        // From 0xFFF0 with 64 bytes left, the count drops from 32 to 16, and the next data record
        // starts at 0x10000 behind an address record. The block end needs 64 bits because the last
        // block ends at 2^32.
        if (blockEnd < static_cast<std::uint64_t>(address) + count)
            count = static_cast<std::uint32_t>(blockEnd - address);
        if (block != lastBlock) {
            const std::uint8_t upper[] = {static_cast<std::uint8_t>(address >> 24),
                                          static_cast<std::uint8_t>(address >> 16)};
            appendHexRecord(text, 0x04, 0, upper, 2);
            lastBlock = block;
        }
        appendHexData(text, static_cast<std::uint16_t>(address & 0xFFFF), image.bytes().data() + offset, count);
        address += count;
        left -= count;
        offset += count;
    }
    appendHexEnd(text);
    return text;
}

} // namespace CKavrel
