/*
 * Builds the integer and boolean accessors on a store's getString and setString, so a derived
 * store gets them without extra code and may override them.
 */
#include "ncl/Settings.h"

#include "ncl/Conversions.h"
#include "ncl/Exceptions.h"

#include <cstdio>
#include <cstdlib>

namespace ncl {

std::int32_t Settings::getInteger(const std::string& name)
{
    // Unlike toInteger this does not throw on malformed text: "12abc" gives 12 and "abc" gives 0.
    return std::atoi(getString(name).c_str());
}

void Settings::setInteger(const std::string& name, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    setString(name, text);
}

bool Settings::getBoolean(const std::string& name)
{
    return parseBoolean(getString(name));
}

void Settings::setBoolean(const std::string& name, bool value)
{
    setString(name, value ? "true" : "false");
}

std::string getStringOr(Settings& settings, const std::string& name, const std::string& defaultValue)
{
    try {
        return settings.getString(name);
    } catch (const ESettings& failure) {
        // Only these two reasons mean that there is no value; others, such as incompatibleTypes,
        // go on to the caller.
        if (failure.messageFunction() == &ESettings::notFound || failure.messageFunction() == &ESettings::useDefault)
            return defaultValue;
        throw;
    }
}

} // namespace ncl
