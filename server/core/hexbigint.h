// An unsigned integer of a fixed width in bytes, least significant byte first. Its own errors
// are standard exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CKavrel {

class hexbigint {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The widest number a client may ask for, in bytes: far beyond any register or memory value,
    // and small enough that every operation on it ends within a second.
    static constexpr size_t kMaxWidth = 64 * 1024;

    hexbigint() = default;
    explicit hexbigint(size_t width) : m_bytes(width, 0) {}
    explicit hexbigint(Bytes bytes) : m_bytes(std::move(bytes)) {}
    virtual ~hexbigint() = default;
    hexbigint(const hexbigint&) = default;
    hexbigint& operator=(const hexbigint&) = default;

    size_t width() const noexcept { return m_bytes.size(); }
    const Bytes& bytes() const noexcept { return m_bytes; }

    int bit(long index) const;
    void setBit(long index, long value);

    // Bytes 0 to 3 take the value's 32 bits, the others become 0; needs a width of 4 bytes.
    void assignLong(std::int32_t value);
    // Throws when wider than 4 bytes, whatever the value.
    std::uint32_t toULong() const;

    // "0x" and hexadecimal digits, into a number of the given width.
    static hexbigint fromHex(const char* text, size_t width);
    // Decimal digits only; "" is 0. A non-zero digit needs a width of at least 4 bytes. A value
    // wider than the width fails with "Overflow" when a multiplication by ten took it there, else
    // with "The number exceeds the available bit size.".
    static hexbigint fromDecimal(const char* text, size_t width);
    // "0x" and two lower-case digits per byte; "" for an empty number.
    std::string toHex() const;
    // No leading zeros: 0 gives "".
    std::string toDecimal() const;

    // Both keep the width and throw, leaving the number as it was, when the result does not fit.
    void add(const hexbigint& other);
    void subtract(const hexbigint& other);

private:
    void requireBytes() const;
    void replaceLowBytes(const Bytes& result);

    Bytes m_bytes;
};

} // namespace CKavrel
