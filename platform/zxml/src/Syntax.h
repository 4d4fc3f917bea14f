// The character classes of XML, over 8-bit text: every byte from 0x80 up counts as a letter,
// so names may hold any character of the code page.
#pragma once

#include <string_view>

namespace ZXml {

inline bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline bool isXmlName(std::string_view text)
{
    if (text.empty() || !isNameStart(text.front()))
        return false;
    for (char c : text)
        if (!isNameChar(c))
            return false;
    return true;
}

inline bool isXmlSpaceOnly(std::string_view text)
{
    for (char c : text)
        if (!isXmlSpace(c))
            return false;
    return true;
}

} // namespace ZXml
