#pragma once

#include "Zfw/ZfwExport.h"
#include "ztk/exception.h"

namespace Zfw {

// The framework's exception: a type code and a message. Type 1 (openFailed) carries, as its
// message, the path that could not be opened.
class ZFW_API Exception : public ztk::exception {
public:
    enum type { general = 0, openFailed = 1 };
    Exception(unsigned long type, const ztk::string& message);
    ~Exception() override;
};

} // namespace Zfw
