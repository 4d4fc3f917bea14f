// The images and texts the flash tests against the simulators share.
#pragma once

#include "BoardFakes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace flashtest {

// `count` bytes of a pattern that changes every 256 bytes too.
inline std::vector<uint8_t> pattern(size_t count, unsigned seed)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>((i * 13 + seed * 5 + (i >> 7)) & 0xFF));
    return bytes;
}

// The bytes as the simulators' control channels print them.
inline std::string hexText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (const uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, text.empty() ? "%02x" : " %02x", byte);
        text += hex;
    }
    return text;
}

// An image argument of the bytes from `lowerBound` on.
inline _variant_t imageValue(const std::vector<uint8_t>& bytes, long lowerBound = 0)
{
    std::vector<_variant_t> values;
    for (const uint8_t byte : bytes)
        values.emplace_back(byte);
    return boardtest::arrayValue(boardtest::variantArray(values, lowerBound));
}

} // namespace flashtest
