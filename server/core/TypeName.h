// Readable class names from run-time type information.
#pragma once

#include <string>
#include <typeinfo>

namespace Debug {

// The class name as written in the source where the compiler can tell it, else the name that
// the type information holds.
std::string readableTypeName(const std::type_info& type);

} // namespace Debug
