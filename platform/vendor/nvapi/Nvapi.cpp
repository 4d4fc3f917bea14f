// NVAPI's one export over the simulated outputs of this process.
#include "nvapi_sim.h"

#include "SimulatedNvapi.h"

extern "C" __declspec(dllexport) void* nvapi_QueryInterface(uint32_t interfaceId)
{
    return SimulatedNvapi::instance().function(interfaceId);
}

extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity)
{
    SimulatedNvapi::instance();   // its own commands are known before the first one runs
    return boardsim::copyControlReply(boardsim::SimulatedDisplays::instance().control(command != nullptr ? command : ""),
                                      reply, capacity);
}
