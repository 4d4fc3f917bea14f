// The port I/O library: one byte read from or written to an I/O port address.
#pragma once

#include <windows.h>

#if defined(DLPORTIO_BUILDING)
#define DLPORTIO_API extern "C" __declspec(dllexport)
#else
#define DLPORTIO_API extern "C" __declspec(dllimport)
#endif

DLPORTIO_API UCHAR WINAPI DlPortReadPortUchar(ULONG port);
DLPORTIO_API VOID WINAPI DlPortWritePortUchar(ULONG port, UCHAR value);
