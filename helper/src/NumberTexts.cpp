/*
 * Reads an unsigned number from the start of a text and gives no value when there is none. Both
 * readers skip leading blanks, take the run of number characters and look at what follows: a
 * letter or underscore rejects the number, while a blank, comma or other sign ends it and the rest
 * is ignored. Integers too large are clamped instead of wrapping.
 */
#include "NumberTexts.h"

namespace CKavrel {
namespace {

constexpr std::uint64_t kSaturated = 0x1000000000ULL; // beyond every 32-bit value

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetterOrUnderscore(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::size_t firstNonBlank(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at;
}

std::uint64_t accumulate(std::uint64_t value, int base, int digit)
{
    // The clamp holds value to at most 2^36, so the next step stays below 2^41 in base 16 and
    // cannot overflow, however many digits follow.
    value = value * base + digit;
    return value > kSaturated ? kSaturated : value;
}

std::optional<std::uint64_t> decimalOf(const std::string& text, std::size_t at)
{
    if (at >= text.size() || !isDigit(text[at]))
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = accumulate(value, 10, text[at] - '0');
    if (at < text.size() && isLetterOrUnderscore(text[at]))
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> hexadecimalOf(const std::string& text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != '0' || (text[at + 1] != 'x' && text[at + 1] != 'X'))
        return std::nullopt;
    at += 2;
    if (at >= text.size() || hexDigit(text[at]) < 0)
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size() && hexDigit(text[at]) >= 0; ++at)
        value = accumulate(value, 16, hexDigit(text[at]));
    if (at < text.size() && (isLetterOrUnderscore(text[at]) || isDigit(text[at])))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::uint64_t> integerOfText(const std::string& text)
{
    const std::size_t at = firstNonBlank(text);
    // Decimal can go first: for "0x1F" it reads 0, meets the 'x' and gives nothing, which leads on
    // to the hexadecimal reader. Leading zeros do not mean octal, so "010" is 10.
    if (const std::optional<std::uint64_t> decimal = decimalOf(text, at))
        return decimal;
    return hexadecimalOf(text, at);
}

std::optional<double> realOfText(const std::string& text)
{
    std::size_t at = firstNonBlank(text);
    if (at >= text.size() || (!isDigit(text[at]) && text[at] != '.'))
        return std::nullopt;
    double whole = 0.0;
    double divisor = 1.0;
    bool afterDot = false;
    for (; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at) {
        if (text[at] == '.') {
            afterDot = true;
            continue;
        }
        // Digits on both sides of the dot build one whole number, scaled by a single division at
        // the end: "12.5" gives 125 and 10.
        whole = whole * 10.0 + (text[at] - '0');
        if (afterDot)
            divisor *= 10.0;
    }
    // This also refuses exponents: "1e5" stops at the 'e'.
    if (at < text.size() && isLetterOrUnderscore(text[at]))
        return std::nullopt;
    return whole / divisor;
}

} // namespace CKavrel
