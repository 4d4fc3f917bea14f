#include "TypeName.h"

#if defined(__GNUC__)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace Debug {

std::string readableTypeName(const std::type_info& type)
{
#if defined(__GNUC__)
    // g++ keeps the mangled name in the type information.
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    if (status == 0 && name)
        return name.get();
#endif
    return type.name();
}

} // namespace Debug
