/*
 * Converts between text and numbers, formats text, and creates GUIDs. The number readers come in
 * two kinds: toUnsigned32, toSigned32 and parseUnsigned throw EConversion on text they do not
 * accept, while parseInteger, parseHex and parseHexPair return false and ignore what follows the
 * number. The strict ones are thin overloads over templates, with CharTraits supplying the
 * run-time function and message for each character width. The number writers and GUID text go
 * through format, which cuts its result at a fixed limit.
 */
#include "kcl/Conversions.h"

#include "kcl/Exception.h"
#include "kcl/FormatText.h"

#include <windows.h>
#include <rpc.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>

namespace kcl {
namespace {

constexpr std::size_t kFormatChars = 100000;

// What the strict conversions need of each character width; the messages name a narrow
// text with %S and a wide one with %s, as the wide formatter reads them.
template <typename Char>
struct CharTraits;

template <>
struct CharTraits<char> {
    static unsigned long toUnsigned(const char* text, char** end, int base) { return std::strtoul(text, end, base); }
    static long toSigned(const char* text, char** end, int base) { return std::strtol(text, end, base); }
    static constexpr const wchar_t* kUnsignedFailure = L"Failed to convert %S to 32-bit unsigned, errno: 0x%08X.";
    static constexpr const wchar_t* kSignedFailure = L"Failed to convert %S to 32-bit signed, errno: 0x%08X.";
    static constexpr const wchar_t* kInvalidUnsigned = L"Invalid unsigned integer: %S";
};

template <>
struct CharTraits<wchar_t> {
    static unsigned long toUnsigned(const wchar_t* text, wchar_t** end, int base) { return std::wcstoul(text, end, base); }
    static long toSigned(const wchar_t* text, wchar_t** end, int base) { return std::wcstol(text, end, base); }
    static constexpr const wchar_t* kUnsignedFailure = L"Failed to convert %s to 32-bit unsigned, errno: 0x%08X.";
    static constexpr const wchar_t* kSignedFailure = L"Failed to convert %s to 32-bit signed, errno: 0x%08X.";
    static constexpr const wchar_t* kInvalidUnsigned = L"Invalid unsigned integer: %s";
};

template <typename Char>
bool isNullOrEmpty(const Char* text)
{
    return !text || text[0] == Char(0);
}

// "0x" or "0X" at the start; reading text[1] is safe once text[0] is not the terminator.
template <typename Char>
bool hasHexPrefix(const Char* text)
{
    return text[0] == Char('0') && (text[1] == Char('x') || text[1] == Char('X'));
}

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for other characters, so 'b' and 'B'
// both give 11.
template <typename Char>
int digitValue(Char character)
{
    if (character >= Char('0') && character <= Char('9'))
        return character - Char('0');
    if (character >= Char('A') && character <= Char('F'))
        return character - Char('A') + 10;
    if (character >= Char('a') && character <= Char('f'))
        return character - Char('a') + 10;
    return -1;
}

// A base of zero or less sets no upper limit, so every hexadecimal digit counts. With base 8, '7'
// passes and '9' does not.
template <typename Char>
bool isDigitOf(Char character, int base)
{
    const int value = digitValue(character);
    return value >= 0 && (base <= 0 || value < base);
}

template <typename Char>
unsigned long toUnsigned32Impl(const Char* text, bool stopAtDot)
{
    if (isNullOrEmpty(text))
        throw EConversion::formatted(L"Converting null or empty string to 32-bit unsigned value.");
    // The base is chosen here rather than left to the run time, whose automatic mode would read a
    // leading zero as octal: "010" gives 10.
    const int base = hasHexPrefix(text) ? 16 : 10;
    Char* end = nullptr;
    // Reset so that the code in the message comes from this call and not from an earlier failure.
    errno = 0;
    const unsigned long value = CharTraits<Char>::toUnsigned(text, &end, base);
    // Where parsing stopped decides: the whole text must be used up, or with stopAtDot the part
    // before a dot, so "12.5" then gives 12.
    if (*end == Char(0) || (stopAtDot && *end == Char('.')))
        return value;
    throw EConversion::formatted(CharTraits<Char>::kUnsignedFailure, text, static_cast<unsigned>(errno));
}

template <typename Char>
long toSigned32Impl(const Char* text)
{
    if (isNullOrEmpty(text))
        throw EConversion::formatted(L"Converting null or empty string to 32-bit signed value.");
    // Looking past the sign is in bounds because the text is not empty; for a lone sign
    // hasHexPrefix stops at the terminator.
    const bool signedHex = (text[0] == Char('+') || text[0] == Char('-')) && hasHexPrefix(text + 1);
    Char* end = nullptr;
    errno = 0;
    long value;
    // Hexadecimal text is read as a 32-bit pattern, so "0xFFFFFFFF" gives -1 where the signed
    // function would clamp it to the largest long. The unsigned function also takes a sign:
    // "-0x10" gives -16.
    if (signedHex || hasHexPrefix(text))
        value = static_cast<long>(CharTraits<Char>::toUnsigned(text, &end, 16));
    else
        value = CharTraits<Char>::toSigned(text, &end, 10);
    if (*end == Char(0))
        return value;
    throw EConversion::formatted(CharTraits<Char>::kSignedFailure, text, static_cast<unsigned>(errno));
}

// Checks the characters without computing a value. Signs and spaces are refused, although the
// run-time functions used above would accept them in front of a number.
template <typename Char>
void parseUnsignedImpl(const Char* text, bool forceHexadecimal)
{
    if (isNullOrEmpty(text))
        throw EConversion::formatted(L"Invalid unsigned integer: null or empty input string.");
    const bool prefixed = hasHexPrefix(text);
    const int base = prefixed || forceHexadecimal ? 16 : 10;
    // The prefix is skipped because 'x' is not a digit: for "0x1F" only "1F" is checked.
    for (const Char* digit = prefixed ? text + 2 : text; *digit != Char(0); ++digit) {
        if (!isDigitOf(*digit, base))
            throw EConversion::formatted(CharTraits<Char>::kInvalidUnsigned, text);
    }
}

} // namespace

unsigned long toUnsigned32(const char* text, bool stopAtDot) { return toUnsigned32Impl(text, stopAtDot); }
unsigned long toUnsigned32(const wchar_t* text, bool stopAtDot) { return toUnsigned32Impl(text, stopAtDot); }
// Going through c_str() means an embedded null character ends the text.
unsigned long toUnsigned32(const std::string& text, bool stopAtDot) { return toUnsigned32Impl(text.c_str(), stopAtDot); }
unsigned long toUnsigned32(const std::wstring& text, bool stopAtDot) { return toUnsigned32Impl(text.c_str(), stopAtDot); }

long toSigned32(const char* text) { return toSigned32Impl(text); }
long toSigned32(const wchar_t* text) { return toSigned32Impl(text); }
long toSigned32(const std::string& text) { return toSigned32Impl(text.c_str()); }
long toSigned32(const std::wstring& text) { return toSigned32Impl(text.c_str()); }

void parseUnsigned(const char* text) { parseUnsignedImpl(text, false); }
void parseUnsigned(const wchar_t* text, bool forceHexadecimal) { parseUnsignedImpl(text, forceHexadecimal); }
void parseUnsigned(const std::string& text) { parseUnsignedImpl(text.c_str(), false); }
void parseUnsigned(const std::wstring& text, bool forceHexadecimal) { parseUnsignedImpl(text.c_str(), forceHexadecimal); }

bool isDigit(char character, int base) { return isDigitOf(character, base); }
bool isDigit(wchar_t character, int base) { return isDigitOf(character, base); }

// Succeeds when at least one digit was read, so "12abc" gives 12. A non-null text without a number
// still sets value to 0 before false is returned.
bool parseInteger(const wchar_t* text, long& value)
{
    if (!text)
        return false;
    wchar_t* end = nullptr;
    if (text[0] != L'\0' && hasHexPrefix(text))
        value = static_cast<long>(std::wcstoul(text, &end, 16));
    else
        value = std::wcstol(text, &end, 10);
    return end != text;
}

// The "0x" prefix is optional here. Reading is signed, so unlike in parseInteger a number above
// 0x7FFFFFFF is clamped to that value.
bool parseHex(const wchar_t* text, long& value)
{
    if (!text)
        return false;
    wchar_t* end = nullptr;
    value = std::wcstol(text, &end, 16);
    return end != text;
}

// "1F.2" gives 31 and 2. Without a dot the whole text is the first number and second becomes -1.
// If the first part fails second is left untouched; if only the second fails, first has already
// been written.
bool parseHexPair(const wchar_t* text, long& first, long& second)
{
    if (!text)
        return false;
    const wchar_t* dot = std::wcschr(text, L'.');
    if (!dot) {
        second = -1;
        return parseHex(text, first);
    }
    const std::wstring before(text, dot);
    if (!parseHex(before.c_str(), first))
        return false;
    return parseHex(dot + 1, second);
}

// The value 255 gives "0xFF" or "255".
ztk::string toString(unsigned long value, bool hexadecimal)
{
    return ztk::string(format(hexadecimal ? "0x%lX" : "%lu", value).c_str());
}

std::wstring toWString(unsigned long value, bool hexadecimal)
{
    return format(hexadecimal ? L"0x%lX" : L"%lu", value);
}

ztk::string toDecimalString(unsigned long value)
{
    return toString(value, false);
}

std::wstring toDecimalWString(unsigned long value)
{
    return toWString(value, false);
}

std::wstring format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // One place of the limit is kept for a terminator, so the result has at most kFormatChars - 1
    // characters.
    std::wstring text = detail::formatCutV(kFormatChars, format, args);
    va_end(args);
    return text;
}

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = detail::formatCutV(kFormatChars, format, args);
    va_end(args);
    return text;
}

// Starts with a line break and puts 16 bytes on a line, so 17 bytes fill one line and leave one
// byte on the next. Every entry, including the last, ends with a comma and a space.
std::wstring toHexList(const unsigned char* data, int length)
{
    std::wstring list(L"\n");
    for (int i = 0; i < length; ++i) {
        if (i > 0 && i % 16 == 0)
            list += L"\n";
        list += format(L"0x%02x, ", data[i]);
    }
    return list;
}

namespace {

// UuidCreate can also report an identifier that is unique only on this machine; that counts as
// failure here.
bool createUuid(UUID& uuid)
{
    return UuidCreate(&uuid) == RPC_S_OK && !IsEqualGUID(uuid, GUID_NULL);
}

} // namespace

std::wstring createGuidString()
{
    UUID uuid;
    if (!createUuid(uuid))
        return {};
    return format(L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", uuid.Data1, uuid.Data2, uuid.Data3,
                  uuid.Data4[0], uuid.Data4[1], uuid.Data4[2], uuid.Data4[3], uuid.Data4[4], uuid.Data4[5],
                  uuid.Data4[6], uuid.Data4[7]);
}

// Produces 16 bytes, or leaves out empty when no identifier could be made.
void createGuid(std::vector<unsigned char>& out)
{
    out.clear();
    UUID uuid;
    if (!createUuid(uuid))
        return;
    // The three integer fields are written lowest byte first, whatever the host's order: a Data1
    // of 0x01020304 becomes 04 03 02 01. Data4 is already a byte sequence and is copied in order.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(uuid.Data1 >> shift));
    for (unsigned short field : {uuid.Data2, uuid.Data3}) {
        out.push_back(static_cast<unsigned char>(field));
        out.push_back(static_cast<unsigned char>(field >> 8));
    }
    out.insert(out.end(), uuid.Data4, uuid.Data4 + 8);
}

// Nothing is escaped, so popToken returns first unchanged only if it contains no underscore.
std::wstring joinToken(const std::wstring& first, const std::wstring& second)
{
    return first + L"_" + second;
}

// Removes the text before the first underscore together with the underscore: "a_b_c" returns "a"
// and leaves "b_c". Without an underscore the whole text is returned and text becomes empty.
std::wstring popToken(std::wstring& text)
{
    const std::size_t separator = text.find(L'_');
    if (separator == std::wstring::npos) {
        std::wstring whole;
        whole.swap(text);
        return whole;
    }
    std::wstring token = text.substr(0, separator);
    text.erase(0, separator + 1);
    return token;
}

} // namespace kcl
