// Intel HEX memory images: the reader of a whole file's bytes and the writer of an image.
#pragma once

#include "MemoryImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CKavrel {

// Reads one file's records; lives for one load. Throws EHEXFileParser.
class HEXFileParser {
public:
    struct Record {
        std::uint32_t address;
        std::vector<std::uint8_t> data;
    };

    explicit HEXFileParser(const std::vector<std::uint8_t>& text);

    // Every record up to the end-of-file record and the line ends behind it.
    void parse();
    // The image of the data records, later records winning where they overlap; an empty image
    // at 0 when there are none.
    MemoryImage image() const;

    const std::vector<Record>& records() const { return m_records; }

private:
    void readRecord();
    void skipBlanks();
    void requireLineEnd();
    std::uint8_t readByte();
    int readDigit();

    const std::vector<std::uint8_t>& m_text;
    std::size_t m_position = 0;
    std::uint8_t m_sum = 0;
    std::uint32_t m_base = 0;
    std::uint32_t m_lowest = 0xFFFFFFFF;
    std::uint64_t m_highest = 0; // may be 2^32 itself
    bool m_ended = false;
    std::vector<Record> m_records;
};

// The image as Intel HEX text: CR LF line ends, upper-case digits, every byte written (gaps as
// stored), at most 32 bytes a record, never across a 64 KiB block.
std::string hexText(const MemoryImage& image);

} // namespace CKavrel
