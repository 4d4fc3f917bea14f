#pragma once

#include "ztk/exception.h"

namespace ZXml {

// Everything the library refuses: text that is not well-formed, a file it cannot read or
// write, a tree that cannot be built (a second root).
class Exception : public ztk::exception {
public:
    explicit Exception(const ztk::string& message);
};

} // namespace ZXml
