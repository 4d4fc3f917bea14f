/*
 * Converts fixed-width unsigned numbers to and from text and does bit access, addition and
 * subtraction on them. Numbers are stored as bytes, while decimal conversion works on 32-bit
 * limbs, so that each step fits 64-bit arithmetic. Addition and subtraction build their result in
 * a separate vector, and replaceLowBytes stores it only after checking its size.
 */
#include "hexbigint.h"

#include <algorithm>
#include <stdexcept>

namespace CKavrel {
namespace {

const char kInvalidArgument[] = "Invalid argument";
const char kExceedsBitSize[] = "The number exceeds the available bit size.";
const char kSmallerThanLong[] = "Invalid argument: byte size is smaller than 4 which does not cover a long value";

constexpr std::uint32_t kDecimalChunk = 1000000000;
constexpr size_t kDecimalChunkDigits = 9;

// A value in 32-bit parts, least significant first, without zero parts on top.
using Limbs = std::vector<std::uint32_t>;

// limbs := limbs * factor + addend
void multiplyAdd(Limbs& limbs, std::uint32_t factor, std::uint32_t addend)
{
    // The carry cannot overflow: even the largest limb times the largest factor, plus a 32-bit
    // carry, stays below 2^64. An empty value with addend 0 stays empty, which keeps zero limbs
    // off the top.
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs) {
        const std::uint64_t value = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(value);
        carry = value >> 32;
    }
    if (carry)
        limbs.push_back(static_cast<std::uint32_t>(carry));
}

// The bytes the value needs.
size_t byteLength(const Limbs& limbs)
{
    if (limbs.empty())
        return 0;
    size_t length = limbs.size() * 4;
    // Each zero byte at the top of the highest limb takes one off. For limbs {0, 0x1234} the
    // length goes from 8 to 6. A zero top limb would never end this loop, so the rule stated at
    // Limbs matters here.
    for (std::uint32_t top = limbs.back(); !(top & 0xFF000000u); top <<= 8)
        --length;
    return length;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void hexbigint::requireBytes() const
{
    if (m_bytes.empty())
        throw std::logic_error("The number is not initialized");
}

int hexbigint::bit(long index) const
{
    requireBytes();
    if (index < 0 || static_cast<unsigned long long>(index) >= m_bytes.size() * 8ull)
        throw std::out_of_range("Invalid bit parameter");
    return (m_bytes[index / 8] >> (index % 8)) & 1;
}

void hexbigint::setBit(long index, long value)
{
    // Called only for its checks: it throws for an empty number or an index out of range.
    bit(index);
    if (value != 0 && value != 1)
        throw std::invalid_argument("Invalid bit value parameter");
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (index % 8));
    if (value)
        m_bytes[index / 8] |= mask;
    else
        m_bytes[index / 8] &= static_cast<std::uint8_t>(~mask);
}

void hexbigint::assignLong(std::int32_t value)
{
    if (m_bytes.size() < 4)
        throw std::invalid_argument(kSmallerThanLong);
    // The sign is not extended: -1 in a number of 8 bytes gives four bytes of 0xFF, then four of
    // 0.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
    for (size_t i = 0; i < 4; ++i)
        m_bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::uint32_t hexbigint::toULong() const
{
    requireBytes();
    if (m_bytes.size() > 4)
        throw std::overflow_error("Failed to cast to unsigned long. The number is too large.");
    std::uint32_t value = 0;
    for (size_t i = 0; i < m_bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(m_bytes[i]) << (8 * i);
    return value;
}

hexbigint hexbigint::fromHex(const char* text, size_t width)
{
    // The tests run left to right, so a short string stops at its terminator. "0x" alone passes
    // and gives 0.
    if (!text || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        throw std::invalid_argument(kInvalidArgument);
    std::string digits(text + 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hexDigitValue(c) >= 0; }))
        throw std::invalid_argument(kInvalidArgument);
    // Leading zero digits take no room.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // Two digits fill a byte and an odd one needs its own: "1ab" takes (3 + 1) / 2 = 2 bytes.
    if ((digits.size() + 1) / 2 > width)
        throw std::overflow_error(kExceedsBitSize);
    hexbigint number(width);
    size_t nibble = 0;
    // Runs from the last digit, low nibble first: "1ab" gives the bytes 0xAB, 0x01.
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, ++nibble)
        number.m_bytes[nibble / 2] |= static_cast<std::uint8_t>(hexDigitValue(*digit) << (4 * (nibble % 2)));
    return number;
}

hexbigint hexbigint::fromDecimal(const char* text, size_t width)
{
    if (!text)
        throw std::invalid_argument(kInvalidArgument);
    const std::string digits(text);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::invalid_argument(kInvalidArgument);
    // Without a non-zero digit the search gives npos, which min turns into the size. So "" and
    // "000" return 0 here, before the width of 4 is demanded.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    if (first == digits.size())
        return hexbigint(width);
    if (width < 4)
        throw std::invalid_argument(kSmallerThanLong);
    // Most significant first, nine digits at a time; the value only grows, so the first step
    // past the width decides.
    Limbs value;
    for (size_t position = first; position < digits.size();) {
        const size_t count = std::min<size_t>(kDecimalChunkDigits, digits.size() - position);
        std::uint32_t chunk = 0;
        std::uint32_t factor = 1;
        for (size_t i = 0; i < count; ++i, ++position) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[position] - '0');
            factor *= 10;
        }
        // Multiplying and adding are separate steps so that each has its own error. With a width
        // of 4, "5000000000" fails here, as 500000000 * 10 is too wide; "4294967296" passes with
        // 4294967290 and fails when 6 is added.
        multiplyAdd(value, factor, 0);
        if (byteLength(value) > width)
            throw std::overflow_error("Overflow");
        multiplyAdd(value, 1, chunk);
        if (byteLength(value) > width)
            throw std::overflow_error(kExceedsBitSize);
    }
    hexbigint number(width);
    // The value is known to fit, so no byte of it is lost; bytes above its limbs stay 0.
    for (size_t i = 0; i < width && i / 4 < value.size(); ++i)
        number.m_bytes[i] = static_cast<std::uint8_t>(value[i / 4] >> (8 * (i % 4)));
    return number;
}

std::string hexbigint::toHex() const
{
    if (m_bytes.empty())
        return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (auto byte = m_bytes.rbegin(); byte != m_bytes.rend(); ++byte) {
        text += kDigits[*byte >> 4];
        text += kDigits[*byte & 0xF];
    }
    return text;
}

std::string hexbigint::toDecimal() const
{
    // Base 10^9 chunks, least significant first: chunks = chunks * 2^32 + limb, top limb first.
    Limbs limbs((m_bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < m_bytes.size(); ++i)
        limbs[i / 4] |= static_cast<std::uint32_t>(m_bytes[i]) << (8 * (i % 4));
    std::vector<std::uint32_t> chunks;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        std::uint64_t carry = *limb;
        for (std::uint32_t& chunk : chunks) {
            // A chunk is below 10^9 and the carry below 2^32, so the sum stays below 10^9 * 2^32
            // and the next carry is again below 2^32.
            const std::uint64_t value = (static_cast<std::uint64_t>(chunk) << 32) + carry;
            chunk = static_cast<std::uint32_t>(value % kDecimalChunk);
            carry = value / kDecimalChunk;
        }
        // What is left can need two chunks: 4294967295 becomes 294967295 and 4. Nothing is pushed
        // for a zero carry, so the top chunk is never 0 and the value 0 leaves no chunks.
        for (; carry; carry /= kDecimalChunk)
            chunks.push_back(static_cast<std::uint32_t>(carry % kDecimalChunk));
    }
    if (chunks.empty())
        return {};
    std::string text = std::to_string(chunks.back());
    for (auto chunk = chunks.rbegin() + 1; chunk != chunks.rend(); ++chunk) {
        const std::string part = std::to_string(*chunk);
        // Chunks below the top one need their leading zeros: {7, 1} is "1" followed by
        // "000000007".
        text.append(kDecimalChunkDigits - part.size(), '0');
        text += part;
    }
    return text;
}

void hexbigint::replaceLowBytes(const Bytes& result)
{
    // Compares sizes, not values, and does so before any byte changes, so a refused result leaves
    // the number intact.
    if (result.size() > m_bytes.size())
        throw std::overflow_error(kExceedsBitSize);
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
    std::copy(result.begin(), result.end(), m_bytes.begin());
}

void hexbigint::add(const hexbigint& other)
{
    const Bytes& a = m_bytes;
    const Bytes& b = other.m_bytes;
    const Bytes& wider = a.size() >= b.size() ? a : b;
    const size_t common = std::min(a.size(), b.size());
    Bytes result;
    unsigned carry = 0;
    // The result is at least as wide as the wider operand, so a wider `other` is refused even when
    // its top bytes are 0.
    for (size_t i = 0; i < wider.size(); ++i) {
        const unsigned sum = wider[i] + (i < common ? (&wider == &a ? b[i] : a[i]) : 0u) + carry;
        result.push_back(static_cast<std::uint8_t>(sum));
        carry = sum >> 8;
    }
    // The carry adds a byte: 0xFF + 0x01 in one byte gives {0x00, 0x01}, which replaceLowBytes
    // refuses if this number is no wider than that sum's operands.
    if (carry)
        result.push_back(1);
    replaceLowBytes(result);
}

void hexbigint::subtract(const hexbigint& other)
{
    const Bytes& a = m_bytes;
    const Bytes& b = other.m_bytes;
    const size_t length = std::max(a.size(), b.size());
    Bytes result;
    int borrow = 0;
    for (size_t i = 0; i < length; ++i) {
        const int difference = (i < a.size() ? a[i] : 0) - (i < b.size() ? b[i] : 0) - borrow;
        // A negative difference borrows 256 from the next byte: 0x0100 - 0x01 gives 0xFF with a
        // borrow, then 1 - 0 - 1 = 0.
        borrow = difference < 0 ? 1 : 0;
        result.push_back(static_cast<std::uint8_t>(difference + 256 * borrow));
    }
    // A borrow left over means a result below zero: one more byte, which never fits.
    if (borrow)
        result.push_back(0xFF);
    replaceLowBytes(result);
}

} // namespace CKavrel
