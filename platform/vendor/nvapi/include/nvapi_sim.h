// The stand-in's control entry for tests (not part of the vendor's library): runs one command
// of the simulated displays' control channel (boardsim/SimulatedDisplays.h) in this process.
//
// Besides those it knows
//   nvapi fail initialize|aux <status>   the next call of that function returns it
// Output n has the display handle 0x1000 + n, the output id 0x100 << n and the name
// "\\.\DISPLAY<n + 1>"; an HDMI output reports no DisplayPort.
#pragma once

#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity);
