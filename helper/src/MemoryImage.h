// A memory image: a run of bytes from a 32-bit start address, each byte marked as data (1) or as
// a gap (0). Gap bytes made by growing hold kGapByte. An image never reaches past 2^32 and never
// holds more than kMaxSize bytes: what would is refused, and the image stays as it was.
#pragma once

#include <cstdint>
#include <vector>

namespace CKavrel {

class MemoryImage {
public:
    static constexpr std::uint8_t kGapByte = 0xFF;
    static constexpr std::uint32_t kMaxSize = 0x10000000; // 256 MB

    // Throws unless [address, address + length) fits into the 32-bit address space and kMaxSize.
    static void requireRange(std::uint64_t address, std::uint64_t length);

    std::uint32_t start() const { return m_start; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    // The address behind the last byte, modulo 2^32.
    std::uint32_t end() const { return m_start + size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    const std::vector<std::uint8_t>& marks() const { return m_marks; }
    bool isValid(std::uint32_t address) const { return m_marks[address - m_start] != 0; }
    std::uint8_t byteAt(std::uint32_t address) const { return m_bytes[address - m_start]; }

    // Moves the image: bytes and marks stay.
    void setStart(std::uint32_t address);
    // Grows (with gaps) or truncates at the end.
    void resize(std::uint32_t size);
    // The sum of all bytes, gaps included.
    std::uint32_t checksum() const;
    // An empty image at address 0.
    void clear();
    // Replaces the image by these bytes and marks (of equal length) from start.
    void assign(std::uint32_t start, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> marks);

    // Grows to the union with [address, address + length); added bytes are gaps. An empty
    // image at address 0 becomes exactly the range.
    void extendToCover(std::uint32_t address, std::uint32_t length);
    // Overwrites bytes and marks of a range the image covers.
    void write(std::uint32_t address, const std::uint8_t* bytes, const std::uint8_t* marks, std::uint32_t length);
    // Data bytes of the part of the range inside the image become 0; marks stay.
    void zeroRange(std::uint32_t address, std::uint32_t length);
    // An image of exactly the range, every byte the low 8 bits of value and valid.
    void fill(std::uint32_t address, std::uint32_t length, std::uint32_t value);

    // The part of [address, address + length) inside the image as [lo, hi); false when the
    // range lies outside it (a range that touches an end gives lo == hi).
    bool overlap(std::uint32_t address, std::uint32_t length, std::uint32_t& lo, std::uint32_t& hi) const;

private:
    std::uint32_t m_start = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_marks;
};

} // namespace CKavrel
