// Firmware images in Intel HEX: one record per line, ":" LL AAAA TT data CC. A file is taken
// only whole and intact: every record's check byte must hold, so that a damaged file is
// never written into a bridge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace usblink {

struct HexRecord {
    uint8_t length;
    uint16_t address;
    uint8_t type;
    uint8_t data[16];
};

constexpr size_t maxHexFileSize = 40000;
constexpr size_t maxHexRecords = 3000;

// The records up to the end record (type 1, length 0), which is not kept; nullopt with the
// reason when the text is not a valid image: a character out of place, a check byte that
// does not match, a record of more than 16 data bytes, more than 3000 records, or no end record.
std::optional<std::vector<HexRecord>> parseHex(const std::string& text, std::string* reason);

// Reads and parses a file of at most 40000 bytes; nullopt after a debug text.
std::optional<std::vector<HexRecord>> loadHexFile(const std::wstring& path);

} // namespace usblink
