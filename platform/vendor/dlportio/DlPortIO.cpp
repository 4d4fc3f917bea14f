// The port I/O library's entry points over the simulated ports of this process.
#include "dlportio_sim.h"

#include "SimulatedPorts.h"

#include <cstring>

// Passes the port library's byte reads and writes to the one SimulatedPorts of the process, where
// tests also send their control commands.
DLPORTIO_API UCHAR WINAPI DlPortReadPortUchar(ULONG port)
{
    return SimulatedPorts::instance().read(port);
}

DLPORTIO_API VOID WINAPI DlPortWritePortUchar(ULONG port, UCHAR value)
{
    SimulatedPorts::instance().write(port, value);
}

DLPORTIO_API int WINAPI BoardSim_Control(const char* command, char* reply, int capacity)
{
    const std::string text = SimulatedPorts::instance().control(command != nullptr ? command : "");
    // The terminator needs room too: a 10-character reply fits a capacity of 11 but not 10. The
    // command has already run when -1 is returned.
    if (reply == nullptr || capacity <= 0 || text.size() >= static_cast<size_t>(capacity))
        return -1;
    std::memcpy(reply, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}
