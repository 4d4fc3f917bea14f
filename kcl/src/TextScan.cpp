/*
 * Scans ASCII text piece by piece from a NUL-terminated string. The parse functions skip leading
 * blanks, match one item and on success store the position after it through next, so calls can be
 * chained by passing that position back in as text. On failure they return false and leave next,
 * the destination and the value untouched, which lets a caller try another form at the same place.
 * next and the output pointers may be null when a result is not wanted.
 */
#include "kcl/TextScan.h"

#include <cstring>

namespace kcl {
namespace {

const char* afterBlanks(const char* text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

unsigned hexDigitValue(char c)
{
    if (isDecimalDigit(c))
        return static_cast<unsigned>(c - '0');
    // Callers have checked isHexDigit; 'c' becomes 'C', and 'C' - 'A' + 10 gives 12.
    return static_cast<unsigned>(toUpperChar(c) - 'A' + 10);
}

// Copies [begin, end) into dst when given; false when it does not fit with its NUL.
bool copyOut(const char* begin, const char* end, char* dst, unsigned dstSize)
{
    if (!dst)
        return true;
    const auto length = static_cast<std::size_t>(end - begin);
    // Zero is tested first because dstSize - 1 would wrap to the largest unsigned value. "abc"
    // needs a dstSize of at least 4.
    if (dstSize == 0 || length > dstSize - 1)
        return false;
    std::memcpy(dst, begin, length);
    dst[length] = '\0';
    return true;
}

bool succeed(const char* at, const char** next)
{
    if (next)
        *next = at;
    return true;
}

} // namespace

char toUpperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void makeUpper(char* text)
{
    for (; *text; ++text)
        *text = toUpperChar(*text);
}

bool equalsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (toUpperChar(*a) != toUpperChar(*b))
            return false;
    }
    // At least one text has ended here; they are equal only if both have, so "ab" differs from
    // "abc".
    return *a == *b;
}

bool startsEqualNoCase(const char* a, const char* b, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        // A text that ends within count is no match, which also stops reads past its NUL.
        if (!a[i] || !b[i] || toUpperChar(a[i]) != toUpperChar(b[i]))
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isDot(char c)
{
    return c == '.';
}

bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isIdentifierStart(char c)
{
    return isLetter(c) || c == '_';
}

bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || isDecimalDigit(c);
}

void skipBlanks(const char* text, const char** next)
{
    if (next)
        *next = afterBlanks(text);
}

bool skipBlankRun(const char* text, const char** next)
{
    if (!isBlank(*text))
        return false;
    return succeed(afterBlanks(text), next);
}

bool isRestBlank(const char* text)
{
    return *afterBlanks(text) == '\0';
}

bool parseToken(const char* text, char* dst, unsigned dstSize, const char** next)
{
    const char* begin = afterBlanks(text);
    if (!*begin)
        return false;
    // A quoted token may hold blanks or be empty; the quotes are not copied, and a quote inside
    // cannot be escaped. From "a b" c it yields a b and leaves next at the blank before c.
    if (*begin == '"') {
        ++begin;
        const char* end = std::strchr(begin, '"');
        if (!end || !copyOut(begin, end, dst, dstSize))
            return false;
        return succeed(end + 1, next);
    }
    const char* end = begin;
    while (*end && !isBlank(*end))
        ++end;
    if (!copyOut(begin, end, dst, dstSize))
        return false;
    return succeed(end, next);
}

bool parseIdentifier(const char* text, char* dst, unsigned dstSize, const char** next)
{
    const char* begin = afterBlanks(text);
    if (!isIdentifierStart(*begin))
        return false;
    const char* end = begin + 1;
    while (isIdentifierChar(*end))
        ++end;
    if (!copyOut(begin, end, dst, dstSize))
        return false;
    return succeed(end, next);
}

bool parseChar(const char* text, char expected, const char** next)
{
    const char* at = afterBlanks(text);
    if (!*at || toUpperChar(*at) != toUpperChar(expected))
        return false;
    return succeed(at + 1, next);
}

bool parseMarkedKeyword(const char* text, const char** next)
{
    static const char kKeyword[] = "Marked:";
    const char* at = afterBlanks(text);
    // sizeof counts the NUL, hence 8 - 1 = 7 characters to match and to step over.
    if (!startsEqualNoCase(at, kKeyword, sizeof kKeyword - 1))
        return false;
    return succeed(at + sizeof kKeyword - 1, next);
}

bool parseDecimal(const char* text, const char** next, unsigned* value)
{
    const char* at = afterBlanks(text);
    if (!isDecimalDigit(*at))
        return false;
    unsigned number = 0;
    for (; isDecimalDigit(*at); ++at)
        number = number * 10 + static_cast<unsigned>(*at - '0');
    // Refuses digits running into a name, as in 12ab; 12.5 passes with 12 and leaves next at the
    // dot.
    if (isIdentifierStart(*at))
        return false;
    if (value)
        *value = number;
    return succeed(at, next);
}

bool parseHex(const char* text, const char** next, unsigned* value)
{
    const char* at = afterBlanks(text);
    // Tested left to right, so a short text stops at its NUL before later characters are read.
    if (at[0] != '0' || (at[1] != 'x' && at[1] != 'X') || !isHexDigit(at[2]))
        return false;
    at += 2;
    unsigned number = 0;
    for (; isHexDigit(*at); ++at)
        number = number * 16 + hexDigitValue(*at);
    if (isIdentifierChar(*at))
        return false;
    if (value)
        *value = number;
    return succeed(at, next);
}

bool parseReal(const char* text, const char** next, double* value)
{
    const char* at = afterBlanks(text);
    if (!isDecimalDigit(*at) && !isDot(*at))
        return false;
    double number = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; isDecimalDigit(*at) || isDot(*at); ++at) {
        if (isDot(*at)) {
            inFraction = true;
            continue;
        }
        // Digits are gathered as one whole number and scaled down afterwards: 12.5 becomes 125
        // with one fraction digit, then 125 / 10 = 12.5.
        number = number * 10 + (*at - '0');
        if (inFraction)
            ++fractionDigits;
    }
    if (isIdentifierStart(*at))
        return false;
    for (int i = 0; i < fractionDigits; ++i)
        number /= 10;
    if (value)
        *value = number;
    return succeed(at, next);
}

bool parseNumber(const char* text, const char** next, unsigned* value)
{
    // The forms cannot be confused: 0x1F fails as a decimal because x follows the 0, and parseHex
    // then reads 1 * 16 + 15 = 31.
    return parseDecimal(text, next, value) || parseHex(text, next, value);
}

} // namespace kcl
