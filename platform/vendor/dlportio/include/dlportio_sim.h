// The stand-in's control entry for tests (not part of the vendor's library): runs one
// command of the simulated board's control channel in this process.
//
// Besides the board's commands it knows
//   port <base> board|absent    a port (hexadecimal base) wired to the board, or none there
// Every port starts absent, as on a PC whose port driver does not answer.
#pragma once

#include "dlportio.h"

// Copies the reply line ("ok ...", "error ...") with its terminator; returns its length, or
// -1 when the reply does not fit.
DLPORTIO_API int WINAPI BoardSim_Control(const char* command, char* reply, int capacity);
