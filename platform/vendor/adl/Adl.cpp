// The AMD display library's entry points over the simulated outputs of this process.
#include "adl_sim.h"

#include "SimulatedAdl.h"

// Exports the display library's functions under unmangled C names, so that a client can bind them
// by name. Each ADL function passes its arguments to the one SimulatedAdl of the process and
// returns its status unchanged. BoardSim_Control goes to the command interpreter of
// SimulatedDisplays instead.
#define ADL_API extern "C" __declspec(dllexport)

ADL_API int ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK allocate, int)
{
    return SimulatedAdl::instance().create(allocate);
}

ADL_API int ADL_Main_Control_Destroy()
{
    return SimulatedAdl::instance().destroy();
}

ADL_API int ADL_Adapter_NumberOfAdapters_Get(int* count)
{
    return SimulatedAdl::instance().numberOfAdapters(count);
}

ADL_API int ADL_Adapter_AdapterInfo_Get(void* records, int size)
{
    return SimulatedAdl::instance().adapterInfo(records, size);
}

ADL_API int ADL_Display_DisplayInfo_Get(int adapter, int* count, void** records, int)
{
    return SimulatedAdl::instance().displayInfo(adapter, count, records);
}

ADL_API int ADL_Adapter_Active_Get(int adapter, int* active)
{
    return SimulatedAdl::instance().active(adapter, active);
}

ADL_API int ADL_Display_NativeAUXChannel_Access(int adapter, int display, void* transaction)
{
    return SimulatedAdl::instance().auxAccess(adapter, display, static_cast<adl::AuxTransaction*>(transaction));
}

// The option and command index are accepted but not used: the direction of the transfer follows
// from the receive size alone.
ADL_API int ADL_Display_DDCBlockAccess_Get(int adapter, int display, int, int, int sendSize, char* send,
                                           int* receiveSize, char* receive)
{
    return SimulatedAdl::instance().ddcBlock(adapter, display, sendSize, send, receiveSize, receive);
}

extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity)
{
    SimulatedAdl::instance();   // its own commands are known before the first one runs
    // A null command runs as an empty one, and the reply is copied under the capacity limit of the
    // caller's buffer.
    return boardsim::copyControlReply(boardsim::SimulatedDisplays::instance().control(command != nullptr ? command : ""),
                                      reply, capacity);
}
