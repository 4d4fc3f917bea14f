/*
 * Holds a start address and two parallel arrays, bytes and marks, whose equal length the indexing
 * relies on. Growing and truncating check the new extent with requireRange and finish both new
 * arrays before touching a member, so an exception leaves the image whole. extendToCover is the
 * growth step behind resize and fill, while write and zeroRange stay inside the present extent.
 */
#include "MemoryImage.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace CKavrel {
namespace {

// Every new array is made here, so that a failed allocation reads as the image's own error.
std::vector<std::uint8_t> newArray(std::uint32_t size, std::uint8_t value)
{
    try {
        return std::vector<std::uint8_t>(size, value);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("out of memory.");
    } catch (const std::length_error&) {
        throw std::runtime_error("out of memory.");
    }
}

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

} // namespace

void MemoryImage::requireRange(std::uint64_t address, std::uint64_t length)
{
    // The 64-bit sum cannot wrap for 32-bit inputs: 0xFFFFFFFF with length 1 gives exactly 2^32
    // and passes, with length 2 it is refused.
    if (address + length > kAddressSpace)
        throw std::runtime_error("beyond the 32-bit address space.");
    if (length > kMaxSize)
        throw std::runtime_error("image larger than 256 MB.");
}

void MemoryImage::setStart(std::uint32_t address)
{
    requireRange(address, size());
    m_start = address;
}

void MemoryImage::resize(std::uint32_t newSize)
{
    requireRange(m_start, newSize);
    if (newSize > size()) {
        extendToCover(m_start, newSize);
    } else if (newSize < size()) {
        // Both arrays exist before either member is replaced, so a failed allocation cannot leave
        // bytes and marks with different lengths.
        std::vector<std::uint8_t> bytes = newArray(newSize, 0);
        std::vector<std::uint8_t> marks = newArray(newSize, 0);
        std::copy_n(m_bytes.begin(), newSize, bytes.begin());
        std::copy_n(m_marks.begin(), newSize, marks.begin());
        m_bytes = std::move(bytes);
        m_marks = std::move(marks);
    }
}

std::uint32_t MemoryImage::checksum() const
{
    // Wraps modulo 2^32; an image full of 0xFF gets there just past 16 MB.
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : m_bytes)
        sum += byte;
    return sum;
}

void MemoryImage::clear()
{
    m_start = 0;
    m_bytes.clear();
    // clear alone keeps the capacity, which may be up to 256 MB.
    m_bytes.shrink_to_fit();
    m_marks.clear();
    m_marks.shrink_to_fit();
}

void MemoryImage::assign(std::uint32_t start, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> marks)
{
    requireRange(start, bytes.size());
    m_start = start;
    m_bytes = std::move(bytes);
    m_marks = std::move(marks);
}

void MemoryImage::extendToCover(std::uint32_t address, std::uint32_t length)
{
    std::uint64_t newStart = address;
    std::uint64_t newEnd = std::uint64_t{address} + length;
    const std::uint64_t oldEnd = std::uint64_t{m_start} + size();
    // An empty image at a nonzero start still counts as a position: at 0x100, covering [0x200,
    // 0x210) gives [0x100, 0x210).
    if (m_start != 0 || !m_bytes.empty()) {
        newStart = std::min<std::uint64_t>(m_start, newStart);
        newEnd = std::max(oldEnd, newEnd);
    }
    if (newStart == m_start && newEnd == oldEnd)
        return;
    requireRange(newStart, newEnd - newStart);
    const auto newSize = static_cast<std::uint32_t>(newEnd - newStart);
    std::vector<std::uint8_t> bytes = newArray(newSize, kGapByte);
    std::vector<std::uint8_t> marks = newArray(newSize, 0);
    // Where the old bytes land: [0x100, 0x110) grown to cover [0xF0, 0x108) starts at 0xF0 with
    // size 0x20, offset 0x10 and 0x10 bytes kept. For an empty image at 0 that takes a higher
    // start the subtraction wraps, but kept is then 0 and nothing is copied.
    const auto offset = static_cast<std::uint32_t>(m_start - newStart);
    const std::uint32_t kept = std::min<std::uint32_t>(size(), newSize - std::min(offset, newSize));
    if (kept) {
        std::copy_n(m_bytes.begin(), kept, bytes.begin() + offset);
        std::copy_n(m_marks.begin(), kept, marks.begin() + offset);
    }
    m_start = static_cast<std::uint32_t>(newStart);
    m_bytes = std::move(bytes);
    m_marks = std::move(marks);
}

void MemoryImage::write(std::uint32_t address, const std::uint8_t* bytes, const std::uint8_t* marks,
                        std::uint32_t length)
{
    // An address below the start wraps to a huge offset and fails the same test: 0xF0 against
    // start 0x100 gives 0xFFFFFFF0. Checking length first keeps size() - length from wrapping.
    const std::uint32_t offset = address - m_start;
    if (length > size() || offset > size() - length)
        throw std::runtime_error("out of range.");
    std::copy_n(bytes, length, m_bytes.begin() + offset);
    std::copy_n(marks, length, m_marks.begin() + offset);
}

bool MemoryImage::overlap(std::uint32_t address, std::uint32_t length, std::uint32_t& lo, std::uint32_t& hi) const
{
    const std::uint64_t first = address;
    const std::uint64_t last = first + length;
    const std::uint64_t imageEnd = std::uint64_t{m_start} + size();
    if (first > imageEnd || last < m_start)
        return false;
    // For an image [0x100, 0x110) the range [0x108, 0x120) gives lo 0x108 and hi 0x110.
    const std::uint64_t low = std::max<std::uint64_t>(first, m_start);
    const std::uint64_t high = std::max(low, std::min(last, imageEnd));
    // An image may end at 2^32 itself: hi is then 0, and hi - lo still counts the bytes.
    lo = static_cast<std::uint32_t>(low);
    hi = static_cast<std::uint32_t>(high);
    return true;
}

void MemoryImage::zeroRange(std::uint32_t address, std::uint32_t length)
{
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    if (!overlap(address, length, lo, hi))
        return;
    std::fill(m_bytes.begin() + (lo - m_start), m_bytes.begin() + (lo - m_start) + (hi - lo), 0);
}

void MemoryImage::fill(std::uint32_t address, std::uint32_t length, std::uint32_t value)
{
    // Built aside and moved in at the end, so a refused range leaves this image as it was. A fresh
    // image is empty at 0, which makes extendToCover produce exactly the range.
    MemoryImage filled;
    filled.extendToCover(address, length);
    std::fill(filled.m_bytes.begin(), filled.m_bytes.end(), static_cast<std::uint8_t>(value & 0xFF));
    std::fill(filled.m_marks.begin(), filled.m_marks.end(), 1);
    *this = std::move(filled);
}

} // namespace CKavrel
