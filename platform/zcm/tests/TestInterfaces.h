#pragma once

// Interfaces the test program and its fake component modules share, header-only as a module's
// own interface header would be.
#include <string>

#include "Zcm/Interface.h"

namespace ZcmTest {

// Served by the test program's own factory: the modules' notify recipients write into it.
class ILog : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 500;
    virtual void append(const std::string& line) = 0;
};

// Served by the module "alpha".
class IGreeter : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 100;
    virtual std::string greet() = 0;
};

} // namespace ZcmTest
