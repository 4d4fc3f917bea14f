/*
 * Turns text into integers and floating-point numbers, refusing with an exception what is
 * malformed or does not fit, and moves floating-point values to and from their bit patterns. The
 * fixed-width integer readers share one signed and one unsigned parser, told apart by a bit count.
 * Decimal text is split into an integer part, a fraction and an exponent, which are checked
 * against the limits of the target type before they are scaled and combined. Text with neither a
 * point nor an exponent takes the 64-bit integer path instead.
 */
#include "ztk/convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace ztk {

namespace {

using exception = convert::exception;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_letter_value(char c)
{
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accumulates value * base + digit; false when the result would pass limit.
bool accumulate(std::uint64_t& value, unsigned base, unsigned digit, std::uint64_t limit)
{
    // Tested before multiplying, so the product cannot wrap. With limit 127 and value 12, digit 7
    // gives 120 / 10 = 12 and passes; digit 8 gives 119 / 10 = 11 and is refused. The limit must
    // be at least as large as the digit.
    if (value > (limit - digit) / base)
        return false;
    value = value * base + digit;
    return true;
}

long long parse_signed(const char* text, unsigned bits)
{
    const std::string s(text ? text : "");
    if (s.empty())
        throw exception(exception::unexpected_end, 0, nullptr);
    std::size_t pos = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+') {
        pos = 1;
        if (s.size() == 1)
            throw exception(exception::unexpected_end, 1, nullptr);
    }
    // The negative side reaches one further: for 8 bits the limit is 127, or 128 after a minus
    // sign.
    const std::uint64_t limit = (std::uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    std::uint64_t magnitude = 0;
    for (; pos < s.size(); ++pos) {
        if (!is_digit(s[pos]))
            throw exception(exception::wrong_symbol, static_cast<long>(pos), s[pos], nullptr);
        if (!accumulate(magnitude, 10, static_cast<unsigned>(s[pos] - '0'), limit))
            throw exception(exception::out_of_range, static_cast<long>(pos), nullptr);
    }
    // Negated while still unsigned, because the magnitude of the lowest 64-bit value, 2^63, has no
    // positive signed counterpart.
    return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

// Takes no sign: "+5" fails at position 0. A number is hexadecimal after 0x or as soon as it
// contains a letter from a to f, so "12" is 12 but "12A" is 298.
std::uint64_t parse_unsigned(const char* text, unsigned bits)
{
    const std::string s(text ? text : "");
    if (s.empty())
        throw exception(exception::unexpected_end, 0, nullptr);
    std::size_t pos = 0;
    bool hex = false;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        pos = 2;
        if (s.size() == 2)
            throw exception(exception::unexpected_end, 2, nullptr);
    }
    // A shift by the full 64 bits would be undefined, hence the separate case.
    const std::uint64_t limit = bits == 64 ? UINT64_MAX : (std::uint64_t(1) << bits) - 1;
    // Both readings are kept: a later letter turns the whole number hexadecimal.
    std::uint64_t decimal = 0, hexadecimal = 0;
    bool decimal_fits = true, hexadecimal_fits = true;
    for (; pos < s.size(); ++pos) {
        const char c = s[pos];
        unsigned digit;
        if (is_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex_letter_value(c) >= 0) {
            digit = static_cast<unsigned>(hex_letter_value(c));
            hex = true;
        } else {
            throw exception(exception::wrong_symbol, static_cast<long>(pos), c, nullptr);
        }
        if (digit < 10)
            decimal_fits = decimal_fits && accumulate(decimal, 10, digit, limit);
        hexadecimal_fits = hexadecimal_fits && accumulate(hexadecimal, 16, digit, limit);
        // Just the reading in force must fit: for 8 bits "255" passes although 0x255 would not.
        // The failed hexadecimal reading is remembered, so a letter that follows raises the error.
        if (!(hex ? hexadecimal_fits : decimal_fits))
            throw exception(exception::out_of_range, static_cast<long>(pos), nullptr);
    }
    return hex ? hexadecimal : decimal;
}

// A number with its decimal exponent split off: value = mantissa * 10^exponent, 1 <= mantissa < 10.
struct normalised {
    double mantissa;
    long long exponent;
};

// The value must be finite and not zero, or one of the loops would not end. Example: 250 with
// exponent 0 becomes 2.5 with exponent 2.
normalised normalise(double value, long long exponent)
{
    normalised n{std::fabs(value), exponent};
    while (n.mantissa >= 10.0) {
        n.mantissa /= 10.0;
        ++n.exponent;
    }
    while (n.mantissa < 1.0) {
        n.mantissa *= 10.0;
        --n.exponent;
    }
    return n;
}

// Compares exponents first and mantissas just at the two ends, so the number itself need not be
// computed. For float, 1e38 passes, 4e38 fails as 4 exceeds 3.40, and 1e-38 fails as 1 is below
// 1.17. Zero passes with any exponent.
void check_limits(long long mantissa, double fraction, long long exponent, long long max_exponent,
                  double largest_mantissa, double smallest_mantissa)
{
    const double value = std::fabs(static_cast<double>(mantissa)) + fraction;
    if (value == 0.0)
        return;
    const normalised n = normalise(value, exponent);
    const bool fits = (n.exponent > -max_exponent && n.exponent < max_exponent)
                   || (n.exponent == max_exponent && n.mantissa <= largest_mantissa)
                   || (n.exponent == -max_exponent && n.mantissa >= smallest_mantissa);
    if (!fits)
        throw exception(exception::out_of_range, -1, nullptr);
}

// The sign comes separately because "-0.5" has the integer part 0, which cannot carry it. Working
// on the magnitude lets the fraction add up outwards: -2 and 0.5 make 2.5, then -2.5.
double compose(long long mantissa, double fraction, long long exponent, bool negative)
{
    const double magnitude = std::fabs(static_cast<double>(mantissa)) + fraction;
    if (magnitude == 0.0)
        return 0.0;
    const double value = convert::mulPow10(magnitude, exponent);
    return negative || mantissa < 0 ? -value : value;
}

// The pieces of a decimal number with a point or an exponent.
struct decimal_parts {
    long long integer;
    double fraction;
    long long exponent;
    bool negative;
};

const std::size_t max_fraction_digits = 18;

// Returns false, with parts unset, when the text has neither a point nor an exponent letter; the
// caller then reads it as an integer.
bool split_decimal(const char* text, decimal_parts& parts)
{
    const std::string s(text ? text : "");
    const std::size_t point = s.find('.');
    const std::size_t exponent_letter = s.find_first_of("DEde");
    if (point == std::string::npos && exponent_letter == std::string::npos)
        return false;

    // npos is the largest size, so min picks whichever mark comes first, or the one that is there.
    const std::size_t integer_end = std::min(point, exponent_letter);
    parts.negative = !s.empty() && s[0] == '-';
    parts.integer = convert::getIntFromString(s.c_str(), 0, static_cast<int>(integer_end == std::string::npos ? s.size() : integer_end));
    parts.fraction = 0.0;
    if (point != std::string::npos) {
        const std::size_t fraction_end = exponent_letter != std::string::npos && exponent_letter > point ? exponent_letter : s.size();
        const std::size_t first = point + 1;
        // Digits past the 18th cannot change a double but would overflow the 64-bit reading.
        const std::size_t read_end = std::min(fraction_end, first + max_fraction_digits);
        // The digits left out of the value are still checked, so a stray character far behind the
        // point is reported.
        for (std::size_t pos = read_end; pos < fraction_end; ++pos) {
            if (!is_digit(s[pos]))
                throw exception(exception::wrong_symbol, static_cast<long>(pos), s[pos], nullptr);
        }
        const long long digits = convert::getIntFromString(s.c_str(), static_cast<int>(first), static_cast<int>(read_end));
        // Catches a minus sign behind the point, as in "1.-5", which the integer reader accepts.
        if (digits < 0)
            throw exception(exception::wrong_symbol, static_cast<long>(first), nullptr);
        // Scales by the number of digits read, leading zeros included: "1.05" reads 5 from two
        // digits and gives 0.05.
        parts.fraction = convert::mulPow10(static_cast<double>(digits), -static_cast<long long>(read_end - first));
    }
    // An exponent letter with nothing behind it counts as exponent 0, since the empty range reads
    // as 0.
    parts.exponent = exponent_letter == std::string::npos
                         ? 0
                         : convert::getIntFromString(s.c_str(), static_cast<int>(exponent_letter + 1), static_cast<int>(s.size()));
    return true;
}

} // namespace

signed char convert::stringToInt8(const char* text) { return static_cast<signed char>(parse_signed(text, 8)); }
short convert::stringToInt16(const char* text) { return static_cast<short>(parse_signed(text, 16)); }
long convert::stringToInt32(const char* text) { return static_cast<long>(parse_signed(text, 32)); }
long long convert::stringToInt64(const char* text) { return parse_signed(text, 64); }

unsigned char convert::stringToUInt8(const char* text) { return static_cast<unsigned char>(parse_unsigned(text, 8)); }
unsigned short convert::stringToUInt16(const char* text) { return static_cast<unsigned short>(parse_unsigned(text, 16)); }
unsigned long convert::stringToUInt32(const char* text) { return static_cast<unsigned long>(parse_unsigned(text, 32)); }
unsigned long long convert::stringToUInt64(const char* text) { return parse_unsigned(text, 64); }

float convert::stringToFloat(const char* text)
{
    decimal_parts parts;
    // Whole numbers must fit 64 signed bits here: "10000000000000000000" is refused, while "1e19"
    // is read.
    if (!split_decimal(text, parts))
        return static_cast<float>(stringToInt64(text));
    // Must come before the cast below, as converting a double beyond the range of float is
    // undefined.
    checkFloatLimits(parts.integer, parts.fraction, parts.exponent);
    return static_cast<float>(compose(parts.integer, parts.fraction, parts.exponent, parts.negative));
}

double convert::stringToDouble(const char* text)
{
    decimal_parts parts;
    if (!split_decimal(text, parts))
        return static_cast<double>(stringToInt64(text));
    checkDoubleLimits(parts.integer, parts.fraction, parts.exponent);
    return compose(parts.integer, parts.fraction, parts.exponent, parts.negative);
}

// Reads the characters from from up to but not including to, cut at the end of the text. A
// negative to means at most 255 characters; an empty range or null text gives 0 instead of an
// exception.
long long convert::getIntFromString(const char* text, int from, int to)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    std::size_t end = to < 0 ? std::min<std::size_t>(length, static_cast<std::size_t>(from) + 255)
                             : std::min<std::size_t>(length, static_cast<std::size_t>(to));
    const std::size_t start = static_cast<std::size_t>(from < 0 ? 0 : from);
    if (start >= end)
        return 0;
    return stringToInt64(std::string(text + start, end - start).c_str());
}

// Takes one step per power of ten, so callers with an exponent from outside check its limits
// first.
double convert::mulPow10(double x, long long n)
{
    for (; n > 0; --n)
        x *= 10.0;
    for (; n < 0; ++n)
        x /= 10.0;
    return x;
}

// The bounds are the largest float and the smallest normal one; smaller nonzero values are refused
// and not rounded to zero.
void convert::checkFloatLimits(long long mantissa, double fraction, long long exponent)
{
    check_limits(mantissa, fraction, exponent, 38, 3.402823466, 1.175494351);
}

void convert::checkDoubleLimits(long long mantissa, double fraction, long long exponent)
{
    check_limits(mantissa, fraction, exponent, 308, 1.7976931348623157, 2.2250738585072014);
}

// The sign is taken from the mantissa alone: -2 and 0.5 give -2.5, but 0 and 0.5 can only mean
// 0.5.
float convert::composeFloat(long long mantissa, double fraction, long long exponent)
{
    checkFloatLimits(mantissa, fraction, exponent);
    return static_cast<float>(compose(mantissa, fraction, exponent, false));
}

double convert::composeDouble(long long mantissa, double fraction, long long exponent)
{
    checkDoubleLimits(mantissa, fraction, exponent);
    return compose(mantissa, fraction, exponent, false);
}

// Copies the bits and does not convert the number: 1.0 gives 0x3FF0000000000000. memcpy avoids
// reading a double through a pointer of another type.
unsigned long long convert::dblToui64(double value)
{
    unsigned long long bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double convert::ui64ToDouble(unsigned long long bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The pattern fills the low 32 bits and the rest are zero: 1.0 gives 0x3F800000.
unsigned long long convert::flToui64(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float convert::ui64ToFloat(unsigned long long bits)
{
    // The upper 32 bits are dropped without a check.
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    float value;
    std::memcpy(&value, &low, sizeof value);
    return value;
}

} // namespace ztk
