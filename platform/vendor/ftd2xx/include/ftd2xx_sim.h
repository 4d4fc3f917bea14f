// The stand-in's control entries for tests (not part of the vendor's library), exported by
// name. An attached adapter carries its bytes to the board simulator's byte pipe on a loopback
// port; its line state (DCB, time-outs) lives as long as the attachment.
#pragma once

#include "ftd2xx.h"

// Attaches an adapter with this serial number, leading to 127.0.0.1:dataPort; 0 on success.
FTD2XX_API int WINAPI BoardSim_AttachAdapter(const char* serialNumber, int dataPort);
// Unplugs every adapter: open handles fail from now on.
FTD2XX_API void WINAPI BoardSim_DetachAdapters();
// The adapter's line state as "open=<0|1> baud=<n> bits=<n> parity=<n> checking=<0|1>
// stop=<n> timeouts=<5 numbers> mask=<n> purges=<n>"; returns its length, or -1 when the
// adapter is unknown or the text does not fit.
FTD2XX_API int WINAPI BoardSim_AdapterState(const char* serialNumber, char* text, int capacity);
