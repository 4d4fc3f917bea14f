// Intel HEX line writers: one record line with its checksum, upper-case digits, CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace CKavrel {

// ':' length offset type data checksum CR LF
void appendHexRecord(std::string& text, std::uint8_t type, std::uint16_t offset, const std::uint8_t* data,
                     std::size_t length);
// The extended linear address line (type 04) for the upper 16 address bits.
void appendHexLinearAddress(std::string& text, std::uint16_t upper);
// A data line (type 00) at the low 16 address bits.
void appendHexData(std::string& text, std::uint16_t offset, const std::uint8_t* data, std::size_t length);
// ":00000001FF"
void appendHexEnd(std::string& text);

} // namespace CKavrel
