/*
 * Converts property texts to numbers and booleans, throwing when a text is refused, and fetches
 * Windows error messages. Numbers are read as a sign, an optional 0x prefix and the leading
 * digits, and whatever follows the digits is ignored.
 */
#include "kvp/Parsers.h"

#include "kvp/Status.h"

#include <windows.h>

#include <cwctype>
#include <limits>

namespace kvp {

namespace {

// Returns -1 for a character outside the base, which ends the digit run: 'a' is 10 in base 16 but
// refused in base 10.
int digitValue(wchar_t c, int base)
{
    int value;
    if (c >= L'0' && c <= L'9')
        value = c - L'0';
    else if (c >= L'a' && c <= L'f')
        value = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
        value = c - L'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

// The leading digits of the base; saturates rather than wrapping, so an oversized text can
// never come out as a small valid value.
uint64_t leadingDigits(const wchar_t* text, int base)
{
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (int digit; (digit = digitValue(*text, base)) >= 0; ++text) {
        // Tests before multiplying, as value * base + digit could otherwise pass the limit.
        if (value > (limit - digit) / base)
            return limit;
        value = value * base + digit;
    }
    return value;
}

} // namespace

int64_t parseNumber(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0')
        throw StringNumericConversionError();
    bool negative = false;
    if (*text == L'+' || *text == L'-') {
        negative = *text == L'-';
        ++text;
    }
    const bool hexadecimal = text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    const int64_t magnitude = static_cast<int64_t>(
        hexadecimal ? leadingDigits(text + 2, 16) : leadingDigits(text, 10));
    // The magnitude is at most INT64_MAX, so negating it cannot overflow.
    return negative ? -magnitude : magnitude;
}

int64_t parseNumberInRange(const wchar_t* text, int64_t maximum)
{
    const int64_t value = parseNumber(text);
    // A saturated number is refused here too, unless the maximum is itself INT64_MAX.
    if (value < 0 || value > maximum)
        throw StringNumericConversionError();
    return value;
}

bool parseBoolean(const wchar_t* text)
{
    if (text == nullptr)
        throw StringBooleanConversionError();
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    if (lower == L"true")
        return true;
    if (lower == L"false")
        return false;
    throw StringBooleanConversionError();
}

std::wstring systemMessageText(unsigned long error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When no message is found, the pointer stays null and the length 0, which gives an empty
    // text.
    std::wstring result(text != nullptr ? text : L"", length);
    // The system allocated this buffer, so it must be released with LocalFree; null is accepted.
    LocalFree(text);
    return result;
}

} // namespace kvp
