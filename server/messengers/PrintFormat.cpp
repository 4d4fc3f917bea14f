/*
 * Turns the bytes of a print message into one line of text, walking the format twice.
 * collectArguments first cuts the packed values into a list, then render parses each conversion
 * and draws from that list in order. The two walks read a conversion differently: collection
 * accepts a letter, or "l" and a letter, directly after the "%", while rendering also knows flags,
 * width and precision. So "%5d" ends the collection and prints as 0 in a field of five. Text
 * arguments point into formatPrint's byte buffer, which must outlive the rendering.
 */
#include "PrintFormat.h"

#include <kcl/Log.h>
#include <kcl/VariantArray.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace CKavrel::print {
namespace {

// Little-endian value of `size` bytes.
std::uint32_t packedValue(const char* bytes, size_t size)
{
    std::uint32_t value = 0;
    // Goes from the last byte down: 0x34 0x12 gives 0x12 first, then 0x1234. Decrementing inside
    // the condition lets the unsigned index stop after 0. Callers pass at most 4 bytes, which is
    // what the result can hold.
    for (size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The bytes a numeric conversion letter takes; 0 for a letter the table does not know.
size_t numberSize(char letter)
{
    switch (letter) {
    case 'c': case 'C':
        return 1;
    case 'd': case 'u': case 'x': case 'D': case 'U': case 'X':
        return 2;
    default:
        return 0;
    }
}

// One conversion of a format text as printf reads it, parsed from the character after "%".
struct Conversion {
    std::string flags;
    bool widthFromArgument = false;
    int width = -1;
    bool precisionFromArgument = false;
    // -1 means that none was written. "%.d" gives 0 instead, because boundedNumber finds no digit
    // after the point.
    int precision = -1;
    char letter = 0; // 0: the text ended inside the conversion
    const char* next = nullptr;
};

// Reads digits and leaves p behind the last one. Limiting after every digit keeps the value from
// overflowing however long the number is: 99999 goes 9, 99, 999, 2047, 2047.
int boundedNumber(const char*& p)
{
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = std::min<long>(value * 10 + (*p - '0'), static_cast<long>(kMaxLineLength));
        ++p;
    }
    return static_cast<int>(value);
}

Conversion parseConversion(const char* p)
{
    Conversion conversion;
    // The test of *p is needed because strchr also finds the terminating 0 of its set; without it
    // the loop would run past the end of the format.
    while (*p && std::strchr("-+ #0", *p))
        conversion.flags += *p++;
    if (*p == '*') {
        conversion.widthFromArgument = true;
        ++p;
    } else if (*p >= '0' && *p <= '9') {
        conversion.width = boundedNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            conversion.precisionFromArgument = true;
            ++p;
        } else {
            conversion.precision = boundedNumber(p);
        }
    }
    // Size prefixes change nothing here: every argument is one 32-bit slot.
    while (*p && std::strchr("hlLwIjztq", *p)) {
        // "I32" and "I64" are skipped as three characters, a bare "I" as one. Otherwise their
        // digits would be taken for the conversion letter.
        if (*p == 'I' && ((p[1] == '3' && p[2] == '2') || (p[1] == '6' && p[2] == '4')))
            p += 2;
        ++p;
    }
    conversion.letter = *p;
    // At the end of the text next stays on the 0 byte, so nobody steps over it.
    conversion.next = *p ? p + 1 : p;
    return conversion;
}

// The flags whose meaning C defines for the letter; the others are dropped.
std::string definedFlags(const std::string& flags, char letter)
{
    // This set serves "c" and "s". For example "%#05d" is rendered as "%05d", since "#" has no
    // defined meaning for "d".
    const char* allowed = "-";
    if (letter == 'd')
        allowed = "-+ 0";
    else if (letter == 'u')
        allowed = "-0";
    else if (letter == 'o' || letter == 'x' || letter == 'X')
        allowed = "-#0";
    else if (std::strchr("eEfFgGaA", letter))
        allowed = "-+ #0";
    std::string kept;
    for (char flag : flags)
        if (std::strchr(allowed, flag))
            kept += flag;
    return kept;
}

// The conversion rendered by the C library from a format string made of its checked parts
// and a value of the type the letter reads.
template <class Value>
std::string rendered(const Conversion& conversion, char letter, Value value)
{
    std::string format = "%" + definedFlags(conversion.flags, letter);
    if (conversion.width >= 0)
        format += std::to_string(conversion.width);
    // A precision is not defined for "c", so it is left out there. The value's type must match the
    // letter, which is why the callers cast before they call.
    if (conversion.precision >= 0 && letter != 'c')
        format += "." + std::to_string(conversion.precision);
    format += letter;
    // The first call only measures. The buffer gets one character more for the terminating 0 that
    // snprintf writes, and the resize afterwards cuts it off again. An empty result or an error
    // gives an empty string.
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<size_t>(length));
    return text;
}

class ArgumentList {
public:
    explicit ArgumentList(const std::vector<Argument>& arguments) : m_arguments(arguments) {}
    // The next argument; past the collected ones, 0.
    Argument next() { return m_next < m_arguments.size() ? m_arguments[m_next++] : (++m_next, Argument{}); }

private:
    // A reference, so the vector must outlive the list.
    const std::vector<Argument>& m_arguments;
    size_t m_next = 0;
};

// Takes the conversion by value because it fills in and overrides parts of it. Arguments are drawn
// in printf's order: the width for "*", then the precision for "*", then the value.
std::string renderConversion(Conversion conversion, ArgumentList& arguments, const char* start)
{
    if (conversion.widthFromArgument) {
        const auto width = static_cast<std::int32_t>(arguments.next().number);
        if (width < 0)
            conversion.flags += '-';
        // A negative width means left-justified, as in C: -8 becomes the flag "-" and width 8. The
        // step to 64 bits is for the lowest 32-bit value, whose absolute value does not fit 32
        // bits.
        conversion.width = static_cast<int>(std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(width)),
                                                                   static_cast<std::int64_t>(kMaxLineLength)));
    }
    if (conversion.precisionFromArgument) {
        const auto precision = static_cast<std::int32_t>(arguments.next().number);
        // A negative precision from an argument counts as none, as in C.
        conversion.precision = precision < 0 ? -1 : std::min<int>(precision, static_cast<int>(kMaxLineLength));
    }
    switch (conversion.letter) {
    case '%':
        return "%";
    case 'd': case 'i': case 'D':
        return rendered(conversion, 'd', static_cast<int>(static_cast<std::int32_t>(arguments.next().number)));
    case 'u': case 'U':
        return rendered(conversion, 'u', static_cast<unsigned>(arguments.next().number));
    case 'o': case 'x': case 'X':
        return rendered(conversion, conversion.letter, static_cast<unsigned>(arguments.next().number));
    case 'p':
        // Whatever flags, width or precision were written, a pointer prints as eight upper-case
        // hex digits: 0x1A2B gives 00001A2B.
        conversion.flags = "0";
        conversion.width = 8;
        conversion.precision = -1;
        return rendered(conversion, 'X', static_cast<unsigned>(arguments.next().number));
    case 'c': case 'C': {
        conversion.precision = -1;
        std::string character = rendered(conversion, 'c', static_cast<int>(static_cast<unsigned char>(arguments.next().number)));
        // A 0 character would end the line's text early: it is left out.
        character.erase(std::remove(character.begin(), character.end(), '\0'), character.end());
        return character;
    }
    case 's': case 'S': {
        const Argument argument = arguments.next();
        return rendered(conversion, 's', argument.text ? argument.text : "(null)");
    }
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        // Collection always stops at these letters, so their value is 0.
        arguments.next();
        return rendered(conversion, conversion.letter, 0.0);
    case 'n':
        arguments.next();
        return std::string(); // writes nothing anywhere
    // Copies from the "%" through the letter, so "%5y" prints as "%5y" and uses up no argument.
    default:
        // A letter printf does not know stands as written.
        return std::string(start, conversion.next);
    }
}

} // namespace

std::vector<Argument> collectArguments(const char* format, const char* values, const char* end)
{
    std::vector<Argument> arguments;
    const char* p = format;
    while (arguments.size() < kArgumentSlots) {
        p = std::strchr(p, '%');
        // Steps onto the character after the "%"; a format that ends in a lone "%" stops here.
        if (!p || !*++p)
            break;
        if (*p == '%') {
            ++p;
            continue;
        }
        Argument argument;
        if (*p == 's' || *p == 'S') {
            const char* terminator = std::find(values, end, '\0');
            // `end` holds a 0 byte, so a text runs at most up to it.
            argument.text = values;
            // With "%s %d" and the bytes 'a' 'b' 0 5 0, the text is "ab", the values move on by 3
            // and the number read next is 5.
            values = terminator == end ? end : terminator + 1;
        } else {
            size_t size = numberSize(*p);
            if (*p == 'l' || *p == 'L') {
                if (!p[1])
                    break;
                ++p;
                // After "l" the letter is not looked up: "%li" takes 4 bytes, while a plain "%i"
                // ends the collection.
                size = 4;
            }
            // A value is taken whole or not at all: one byte left over for a "%d" ends the
            // collection.
            if (size == 0 || static_cast<size_t>(end - values) < size)
                break;
            argument.number = packedValue(values, size);
            values += size;
        }
        ++p;
        arguments.push_back(argument);
    }
    return arguments;
}

std::string render(const std::string& format, const std::vector<Argument>& arguments)
{
    ArgumentList list(arguments);
    std::string line;
    const char* p = format.c_str();
    // Runs until the line is longer than the limit, not just equal to it. That lets the code below
    // tell a cut line from one of exactly 2047 characters.
    while (*p && line.size() <= kMaxLineLength) {
        if (*p != '%') {
            line += *p++;
            continue;
        }
        const char* start = p;
        const Conversion conversion = parseConversion(p + 1);
        if (!conversion.letter)
            break;
        line += renderConversion(conversion, list, start);
        p = conversion.next;
    }
    if (line.size() > kMaxLineLength) {
        const bool endsLine = format.size() >= 2 && format.compare(format.size() - 2, 2, "\r\n") == 0;
        line.resize(kMaxLineLength);
        // The last two characters make way for the line end, so a cut line keeps 2045 characters
        // of text.
        if (endsLine)
            line.replace(kMaxLineLength - 2, 2, "\r\n");
    }
    return line;
}

std::wstring formatPrint(SAFEARRAY* message)
{
    try {
        const kcl::detail::VariantArrayReader reader(message);
        // One byte more than the message holds, so a 0 always follows the last byte and strlen
        // stays inside the buffer.
        std::vector<char> bytes(static_cast<size_t>(reader.count()) + 1, '\0');
        for (long i = 0; i < reader.count(); ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(kcl::detail::toByte(reader.at(i)));
        const char* end = bytes.data() + reader.count();
        // Skips the print mark. An empty message has none and gets an empty format, which renders
        // as a bare line end.
        const char* format = bytes.size() > 1 ? bytes.data() + 1 : end;
        const size_t formatLength = std::strlen(format);
        // A format without its own 0 byte runs up to the added one, and one past that would lie
        // behind end. The limit then leaves an empty value range.
        const char* values = std::min(format + formatLength + 1, end);
        const std::vector<Argument> arguments = collectArguments(format, values, end);
        // The line end goes on before rendering, so a final lone "%" survives: in "50%" the "\r"
        // becomes the unknown letter and both print as written.
        const std::string line = render(std::string(format, formatLength) + "\r\n", arguments);
        std::wstring wide(line.size(), L'\0');
        // MultiByteToWideChar treats a length of 0 as an error, hence the test. Multi-byte
        // characters yield fewer wide characters than bytes, so the result is shortened to the
        // count returned.
        if (!line.empty()) {
            const int length = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                                                   static_cast<int>(wide.size()));
            if (length <= 0)
                _com_issue_error(HRESULT_FROM_WIN32(GetLastError()));
            wide.resize(static_cast<size_t>(length));
        }
        return wide;
    } catch (...) {
        kcl::Log::error(5, L"[Print filter]: failed to convert incoming buffer to BSTR");
        throw;
    }
}

} // namespace CKavrel::print
