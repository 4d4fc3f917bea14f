/*
 * Turns texts into values and checks value names, throwing on input that does not fit completely.
 */
#include "ncl/Conversions.h"

#include "ncl/Exceptions.h"

#include <sstream>

namespace ncl {

std::int32_t toInteger(const std::string& text)
{
    std::istringstream stream(text);
    std::int32_t value = 0;
    stream >> value;
    // For "42" the number ends at the end of the stream, where std::ws would set the fail bit, so
    // it is skipped. For "42 " it consumes the blank and reaches the end. "42x" stops before the
    // end and throws, as do an empty text and an overflow.
    if (!stream.fail() && !stream.eof())
        stream >> std::ws;
    if (stream.fail() || !stream.eof())
        throw ECast();
    return value;
}

bool parseBoolean(const std::string& text)
{
    if (text == "yes" || text == "1" || text == "true" || text == "on")
        return true;
    if (text == "no" || text == "0" || text == "false" || text == "off")
        return false;
    throw ESettings(&ESettings::invalidParameter);
}

void validateValueName(const std::string& name)
{
    constexpr std::size_t kLongestName = 128;
    if (name.empty() || name.size() > kLongestName)
        throw ESettings(&ESettings::invalidParameter);
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == ' ' || c == '_';
        if (!allowed)
            throw ESettings(&ESettings::invalidParameter);
    }
}

} // namespace ncl
