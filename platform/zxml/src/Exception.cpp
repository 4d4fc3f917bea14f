/*
 * Builds the library's exception by handing its message to ztk::exception.
 */
#include "ZXml/Exception.h"

namespace ZXml {

Exception::Exception(const ztk::string& message) : ztk::exception(message) {}

} // namespace ZXml
