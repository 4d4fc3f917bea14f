// The byte layout of the compiled chip database "databases.vod".
//
// Every number is an unsigned 32-bit little-endian word and every offset is absolute from the
// first byte. Sections in order: header (56 bytes), database table, index table, group table,
// string table (then 4 or 8 zero bytes), group lists, object records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vod {

// "None" in a field that holds an offset.
inline constexpr uint32_t kNone = 0xFFFFFFFF;

// {D7EA61DB-A1D8-428C-B797-A19D7471CA4A} in its little-endian layout.
inline constexpr uint8_t kFormatId[16] = {0xDB, 0x61, 0xEA, 0xD7, 0xD8, 0xA1, 0x8C, 0x42,
                                          0xB7, 0x97, 0xA1, 0x9D, 0x74, 0x71, 0xCA, 0x4A};

namespace header {
inline constexpr uint32_t kSize = 56;
inline constexpr uint32_t kFormatIdOffset = 0;
inline constexpr uint32_t kFileSizeOffset = 16;
inline constexpr uint32_t kIndexTableOffset = 28;
inline constexpr uint32_t kGroupTableOffset = 32;
inline constexpr uint32_t kDatabaseCountOffset = 52;
} // namespace header

// An index entry's key field; a key of exactly this length has no terminating zero.
inline constexpr size_t kIndexKeySize = 64;

// Sizes of the fixed parts of an object record.
inline constexpr uint32_t kPropertyEntrySize = 16;
inline constexpr uint32_t kReferenceEntrySize = 8;

// A string record: object word, length word, text, terminator, then 1 to 4 zero bytes so the
// next record starts on a multiple of 4.
inline constexpr uint32_t kStringRecordHeader = 8;
inline uint32_t string_padding(uint32_t textLength)
{
    return 4 - (textLength + 1) % 4;
}

// The word at `offset` of the file at `base`.
inline uint32_t word_at(const uint8_t* base, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

// The opening check: the format id and a size word equal to the file's length.
bool has_valid_header(const uint8_t* bytes, size_t available, uint64_t fileSize);

// The same check on a file: false when it is missing, unreadable, or 4 GiB or larger.
bool is_valid_file(const std::string& path);

} // namespace vod
