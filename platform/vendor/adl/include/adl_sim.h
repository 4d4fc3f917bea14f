// The stand-in's control entry for tests (not part of the vendor's library): runs one command
// of the simulated displays' control channel (boardsim/SimulatedDisplays.h) in this process.
//
// Besides those it knows
//   adl fail create|adapters|aux|ddc <status>   the next call of that entry point returns it
// The library shows two adapters: 0, active, with the simulated outputs, and 1, inactive.
#pragma once

#include <windows.h>

// Copies the reply line ("ok ...", "error ...") with its terminator; returns its length, or
// -1 when the reply does not fit.
extern "C" __declspec(dllexport) int WINAPI BoardSim_Control(const char* command, char* reply, int capacity);
