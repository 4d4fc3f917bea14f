/*
 * Reads object properties in a forgiving way, for callers that prefer a default to an exception.
 * Both getters ask hasProperty first and swallow whatever is thrown, and the two type tests build
 * on getStringProperty. Code that must notice a failure uses the db calls directly.
 */
#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/DocumentConverter.h"

#include <kcl/Conversions.h>

namespace RegisterSheet {

std::string DocumentConverter::getStringProperty(const IKV_DatabaseObjectPtr& object, const char* name,
                                                 const std::string& defaultValue)
{
    try {
        const _bstr_t property(name);
        // A property that exists but is empty returns the empty text; the default stands only for
        // an absent property or a failed call.
        if (db::hasProperty(object, property))
            return db::ansi(db::property(object, property));
    } catch (...) {
    }
    return defaultValue;
}

unsigned DocumentConverter::getUnsignedProperty(const IKV_DatabaseObjectPtr& object, const char* name,
                                                unsigned defaultValue)
{
    try {
        const _bstr_t property(name);
        // Text that does not convert to a number throws inside the try and so gives the default,
        // just like a missing property.
        if (db::hasProperty(object, property))
            return static_cast<unsigned>(kcl::toUnsigned32(db::ansi(db::property(object, property))));
    } catch (...) {
    }
    return defaultValue;
}

bool DocumentConverter::isRegister(const IKV_DatabaseObjectPtr& object)
{
    // The comparison is case-sensitive. A null object or a failed lookup yields an empty type and
    // therefore false.
    return getStringProperty(object, "ObjectType", "") == "Register";
}

bool DocumentConverter::isBitfield(const IKV_DatabaseObjectPtr& object)
{
    return getStringProperty(object, "ObjectType", "") == "Bitfield";
}

} // namespace RegisterSheet
