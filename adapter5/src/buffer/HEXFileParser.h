// The reader of one Intel HEX file's bytes (record types 00 to 05).
#pragma once

#include "buffer/Buffer.h"

#include <cstdint>
#include <vector>

namespace Kavrel {

class HEXFileParser {
public:
    explicit HEXFileParser(const std::vector<std::uint8_t>& text) : m_text(text) {}

    // Every record up to the end-of-file record into image; throws EHEXFileParser. A data record
    // at an address already present is dropped; one that overlaps others adds only the bytes
    // that no earlier record holds.
    void parse(Buffer& image);

private:
    void readRecord(Buffer& image);
    void skipBlanks();
    void readLineEnd();
    std::uint8_t readByte();
    int readDigit();
    std::uint8_t nextCharacter();

    const std::vector<std::uint8_t>& m_text;
    std::size_t m_position = 0;
    std::uint8_t m_sum = 0;
    std::uint32_t m_base = 0;
    bool m_ended = false;
};

} // namespace Kavrel
