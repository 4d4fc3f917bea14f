#include "hexbigint.h"

#include <algorithm>
#include <stdexcept>

namespace CKavrel {
namespace {

const char kInvalidArgument[] = "Invalid argument";
const char kExceedsBitSize[] = "The number exceeds the available bit size.";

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

hexbigint smallNumber(std::int32_t value, size_t width)
{
    hexbigint number(width);
    number.assignLong(value);
    return number;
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
        throw std::invalid_argument("Invalid argument: byte size is smaller than 4 which does not cover a long value");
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
    if (!text || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        throw std::invalid_argument(kInvalidArgument);
    std::string digits(text + 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hexDigitValue(c) >= 0; }))
        throw std::invalid_argument(kInvalidArgument);
    // Leading zero digits take no room.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if ((digits.size() + 1) / 2 > width)
        throw std::overflow_error(kExceedsBitSize);
    hexbigint number(width);
    size_t nibble = 0;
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
    hexbigint result(width);
    for (size_t j = 0; j < digits.size(); ++j) {
        const int digit = digits[digits.size() - 1 - j] - '0';
        if (digit == 0)
            continue;
        hexbigint power = smallNumber(1, width);
        const hexbigint ten = smallNumber(10, width);
        for (size_t k = 0; k < j; ++k)
            power = power.multipliedBy(ten);
        result.add(power.multipliedBy(smallNumber(digit, width)));
    }
    return result;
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
    // Decimal digits, least significant first: digits = digits * 256 + byte, top byte first.
    std::vector<int> digits;
    for (auto byte = m_bytes.rbegin(); byte != m_bytes.rend(); ++byte) {
        int carry = *byte;
        for (int& digit : digits) {
            const int value = digit * 256 + carry;
            digit = value % 10;
            carry = value / 10;
        }
        for (; carry; carry /= 10)
            digits.push_back(carry % 10);
    }
    std::string text;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        text += static_cast<char>('0' + *digit);
    return text;
}

void hexbigint::replaceLowBytes(const Bytes& result)
{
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
    for (size_t i = 0; i < wider.size(); ++i) {
        const unsigned sum = wider[i] + (i < common ? (&wider == &a ? b[i] : a[i]) : 0u) + carry;
        result.push_back(static_cast<std::uint8_t>(sum));
        carry = sum >> 8;
    }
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
        borrow = difference < 0 ? 1 : 0;
        result.push_back(static_cast<std::uint8_t>(difference + 256 * borrow));
    }
    // A borrow left over means a result below zero: one more byte, which never fits.
    if (borrow)
        result.push_back(0xFF);
    replaceLowBytes(result);
}

hexbigint hexbigint::multipliedBy(const hexbigint& other) const
{
    Bytes product(m_bytes.size() + other.m_bytes.size(), 0);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        unsigned carry = 0;
        for (size_t j = 0; j < other.m_bytes.size(); ++j) {
            const unsigned value = product[i + j] + unsigned(m_bytes[i]) * other.m_bytes[j] + carry;
            product[i + j] = static_cast<std::uint8_t>(value);
            carry = value >> 8;
        }
        for (size_t k = i + other.m_bytes.size(); carry; ++k) {
            const unsigned value = product[k] + carry;
            product[k] = static_cast<std::uint8_t>(value);
            carry = value >> 8;
        }
    }
    if (std::any_of(product.begin() + std::min(product.size(), m_bytes.size()), product.end(),
                    [](std::uint8_t byte) { return byte != 0; }))
        throw std::overflow_error("Overflow");
    product.resize(m_bytes.size());
    return hexbigint(std::move(product));
}

} // namespace CKavrel
