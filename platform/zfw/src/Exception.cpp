/*
 * Passes a type number and a message on to ztk::exception.
 */
#include "Zfw/Exception.h"

namespace Zfw {

Exception::Exception(unsigned long type, const ztk::string& message) : ztk::exception(type, message) {}

Exception::~Exception() = default;

} // namespace Zfw
