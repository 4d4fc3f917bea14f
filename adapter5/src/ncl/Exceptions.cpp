/*
 * Supplies the constant texts that the exceptions carry as function pointers, so creating an
 * exception copies no string.
 */
#include "ncl/Exceptions.h"

namespace ncl {

const char* ECast::name() noexcept { return "ECast"; }
const char* ECast::notInterpretable() noexcept { return "Source could not be inetrpreted as target."; }

const char* ESettings::name() noexcept { return "ESettings"; }
// The function's address also serves as an error code: getStringOr compares it, not the text, to
// decide whether a default applies. A new reason therefore needs its own function.
const char* ESettings::notFound() noexcept { return "Requested setting was not found."; }
const char* ESettings::unspecified() noexcept { return "Unspecified reason."; }
const char* ESettings::incompatibleTypes() noexcept
{
    return "Requested setting and requested value are of incompatible types.";
}
const char* ESettings::invalidParameter() noexcept { return "Invalid parameter."; }
const char* ESettings::useDefault() noexcept { return "Default value should be used."; }

const char* ETime::name() noexcept { return "ETime"; }
const char* ETime::notSupported() noexcept { return "Requested function is not supported on this platform."; }

const char* EThread::name() noexcept { return "EThread"; }
const char* EThread::invalidParameter() noexcept { return "Invalid parameter."; }

} // namespace ncl
