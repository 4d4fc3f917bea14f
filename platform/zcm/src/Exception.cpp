/*
 * Builds a component exception's message from its numeric kind and an optional detail text.
 */
#include "Zcm/Exception.h"

namespace Zcm {

namespace {

const char* const kind_texts[] = {
    "",
    "Zcm Exception: component index out of range",
    "",
    "",
    "",
    "",
    "Zcm Exception: component not found",
};

ztk::string messageOf(unsigned long kind, const char* text)
{
    // Kind 7 is one past the table's last index, 6, so it gets the bare prefix.
    const ztk::string fixed = kind < sizeof(kind_texts) / sizeof(kind_texts[0]) ? kind_texts[kind] : "Zcm Exception";
    return text ? fixed + " " + text : fixed;
}

} // namespace

Exception::Exception(unsigned long kind, const char* text) : ztk::exception(kind, messageOf(kind, text)) {}

} // namespace Zcm
