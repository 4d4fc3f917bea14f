// For the bridge plug-in tests: the control channel of the simulated board behind UsbSim.
#pragma once

#include "usbsim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bridge_test {

using Bytes = std::vector<unsigned char>;

inline std::string board(const std::string& command)
{
    char reply[16384];
    if (UsbSim_Control(command.c_str(), reply, sizeof reply) < 0)
        return "error reply too long";
    return reply;
}

// The reply's data; fails the test on an error reply.
inline std::string boardData(const std::string& command)
{
    const std::string reply = board(command);
    EXPECT_EQ(0u, reply.rfind("ok", 0)) << command << " -> " << reply;
    return reply.size() > 3 ? reply.substr(3) : std::string();
}

// A board with registers at 0x40, an identification block at 0x50 and a display's DDC/CI
// side at 0x37 (7-bit addresses).
inline void resetBoard()
{
    boardData("reset");
    boardData("i2c add registers 40");
    boardData("i2c add edid 50");
    boardData("i2c add ddc 37");
}

} // namespace bridge_test
