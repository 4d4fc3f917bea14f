/*
 * Tries the text as decimal, then as hexadecimal; no text fits both. For "0x10" the decimal parser
 * reads 0, stops at the x and gives up, which leaves the text to the hexadecimal one. Null, empty
 * or signed text yields no value.
 */
#include "AddressText.h"

#include <cctype>

namespace MemoryPane {

namespace {

const char* skipWhiteSpace(const char* text)
{
    while (*text == '\t' || *text == '\n' || *text == '\r' || *text == ' ')
        ++text;
    return text;
}

bool isLetterOrUnderscore(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

std::optional<uint32_t> decimal(const char* text)
{
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return std::nullopt;
    uint32_t value = 0;
    // Unsigned arithmetic wraps without an error: 4294967297 comes out as 1.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = value * 10u + uint32_t(*text - '0');
    // Only a letter or underscore right after the digits spoils the number; other trailing text is
    // ignored, so "12 ab" gives 12.
    if (isLetterOrUnderscore(*text))
        return std::nullopt;
    return value;
}

// Gives -1 for a non-digit, the terminating zero included, which is what ends the loop in
// hexadecimal().
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> hexadecimal(const char* text)
{
    if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    text += 2;
    if (hexDigit(*text) < 0)
        return std::nullopt;
    uint32_t value = 0;
    for (int digit; (digit = hexDigit(*text)) >= 0; ++text)
        value = value * 16u + uint32_t(digit);
    if (isLetterOrUnderscore(*text) || std::isdigit(static_cast<unsigned char>(*text)))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<uint32_t> parseAddressText(const char* text)
{
    if (!text)
        return std::nullopt;
    text = skipWhiteSpace(text);
    if (const std::optional<uint32_t> value = decimal(text))
        return value;
    return hexadecimal(text);
}

} // namespace MemoryPane
