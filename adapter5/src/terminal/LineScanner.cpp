/*
 * Scans a zero-terminated command line step by step, each reader taking the cursor where the
 * previous one left it. The readers work on a copy of the cursor and store it only on success, so
 * after a failed match the caller can try another reader at the same place. Character tests cover
 * ASCII only and do not depend on the locale.
 */
#include "terminal/LineScanner.h"

namespace Kavrel::terminal {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool parseDecimal(const char*& cursor, std::uint32_t& value)
{
    const char* p = cursor;
    if (!isDigit(*p))
        return false;
    std::uint32_t result = 0;
    for (; isDigit(*p); ++p)
        result = result * 10u + static_cast<std::uint32_t>(*p - '0');
    // This also rejects "0x10": the scan takes the 0 and meets the x, which leaves the text for
    // parseHex. Value and cursor are still untouched then.
    if (isLetter(*p) || *p == '_')
        return false;
    value = result;
    cursor = p;
    return true;
}

bool parseHex(const char*& cursor, std::uint32_t& value)
{
    const char* p = cursor;
    if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X'))
        return false;
    p += 2;
    if (hexDigit(*p) < 0)
        return false;
    std::uint32_t result = 0;
    // Each digit shifts the earlier ones up by 4 bits, so beyond eight digits the first are lost:
    // 0x123456789 gives 0x23456789.
    for (; hexDigit(*p) >= 0; ++p)
        result = (result << 4) | static_cast<std::uint32_t>(hexDigit(*p));
    if (isLetter(*p) || *p == '_')
        return false;
    value = result;
    cursor = p;
    return true;
}

} // namespace

const char* skipBlanks(const char* text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

bool matchKeyword(const char* keyword, const char*& cursor)
{
    const char* p = skipBlanks(cursor);
    // A keyword "load" also matches the start of "LOADER" and leaves the cursor at "ER"; a caller
    // that needs a whole word has to check what follows.
    for (; *keyword; ++keyword, ++p)
        if (!*p || lower(*p) != lower(*keyword))
            return false;
    cursor = p;
    return true;
}

bool isLineEnd(const char* text)
{
    text = skipBlanks(text);
    return !*text || (text[0] == '/' && text[1] == '/');
}

bool readNumber(const char*& cursor, std::uint32_t& value)
{
    const char* p = skipBlanks(cursor);
    if (!parseDecimal(p, value) && !parseHex(p, value))
        return false;
    cursor = p;
    return true;
}

bool readToken(const char*& cursor, std::size_t capacity, std::string& token)
{
    const char* p = skipBlanks(cursor);
    if (!*p)
        return false;
    std::string text;
    // Blanks may appear only inside quotes. Without quotes the run also takes "=" and "//", so
    // name=5 is one token. An empty pair of quotes at the end of the line fails, because its
    // second quote counts as the first character.
    if (*p == '"') {
        ++p;
        if (!*p)
            return false;
        text += *p++; // the first character belongs to the token, a quote too
        while (*p && *p != '"')
            text += *p++;
        if (*p != '"')
            return false;
        ++p;
    } else {
        while (*p && !isBlank(*p))
            text += *p++;
    }
    // Capacity counts a terminator: 8 allows at most 7 characters.
    if (text.size() >= capacity)
        return false;
    token = text;
    cursor = p;
    return true;
}

bool matchEquals(const char*& cursor)
{
    const char* p = skipBlanks(cursor);
    if (*p != '=')
        return false;
    cursor = p + 1;
    return true;
}

bool keywordBeginsWith(const std::string& keyword, const std::string& prefix)
{
    if (keyword.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(keyword[i]) != lower(prefix[i]))
            return false;
    return true;
}

} // namespace Kavrel::terminal
