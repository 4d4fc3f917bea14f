#pragma once

#include "ztk/exception.h"

namespace ztk {

// Strict text-to-number parsers: a text that is not exactly a number of the type is refused
// with convert::exception (2 out of range, 3 wrong symbol, 4 unexpected end).
class ZTK_API convert {
public:
    using exception = convert_exception;

    // Decimal, with one optional leading sign.
    static signed char stringToInt8(const char* text);
    static short stringToInt16(const char* text);
    static long stringToInt32(const char* text);
    static long long stringToInt64(const char* text);

    // Decimal, or hexadecimal with a 0x prefix or as soon as a letter a-f appears.
    static unsigned char stringToUInt8(const char* text);
    static unsigned short stringToUInt16(const char* text);
    static unsigned long stringToUInt32(const char* text);
    static unsigned long long stringToUInt64(const char* text);

    static float stringToFloat(const char* text);
    static double stringToDouble(const char* text);

    // Parses text[from, to) as a signed 64-bit number; to = -1 means up to 255 characters
    // or the end. An empty range gives 0.
    static long long getIntFromString(const char* text, int from, int to);
    static double mulPow10(double x, long long n);

    // The number (mantissa + fraction) * 10^exponent must lie in the type's range.
    static void checkFloatLimits(long long mantissa, double fraction, long long exponent);
    static void checkDoubleLimits(long long mantissa, double fraction, long long exponent);
    static float composeFloat(long long mantissa, double fraction, long long exponent);
    static double composeDouble(long long mantissa, double fraction, long long exponent);

    // Bit patterns, not numeric conversions.
    static unsigned long long dblToui64(double value);
    static double ui64ToDouble(unsigned long long bits);
    static unsigned long long flToui64(float value);
    static float ui64ToFloat(unsigned long long bits);
};

} // namespace ztk
