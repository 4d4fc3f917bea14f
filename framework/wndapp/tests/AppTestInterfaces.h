#pragma once

// What the test programs and their fake component modules share, header-only as a module's own
// interface header would be.
#include <string>

#include "Zcm/Interface.h"

namespace ZfwAppTest {

// Served by the test program's own factory; the fake modules write what happens to them.
class ILog : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0x7E57100;
    virtual void append(const std::string& line) = 0;
};

// Commands of the fake main frame.
enum FrameCommand : unsigned int {
    ThrowZtk = 0x7100,
    ThrowStd = 0x7101,
    ThrowMfc = 0x7102,
};

constexpr const char* kFrameTitle = "ZfwApp test frame";

} // namespace ZfwAppTest
