// The stand-in's control entry for tests (not part of the vendor's object): runs one command
// of the simulated displays' control channel (boardsim/SimulatedDisplays.h) in this process.
//
// Besides those it knows
//   igfx error <e>     the next request fails with the error e
// The outputs are the displays of the system's first display device, at indexes 0, 1, ...;
// output n has the display id 0x1100 + n.
#pragma once

#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity);
