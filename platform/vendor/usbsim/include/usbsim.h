// The USB side of the simulated board, for the bridge stand-ins: an EZ-USB general-purpose
// driver device and WinUSB bridge devices of the bridge's device interface, each a simulated
// bridge on the board's I2C bus. The plug-ins' driver seams call these in place of
// CreateFile/DeviceIoControl, SetupAPI and WinUSB.
//
// Control commands (besides the board's own, see boardsim/ControlInterpreter.h):
//   ezusb present|absent           the driver device "\\.\Ezusb-0" (absent at the start)
//   ezusb pipes <n>                the pipe count its pipe information gives (4)
//   ezusb freepipe on|off          whether a free pipe is handed out
//   ezusb silent on|off            commands are taken, nothing is answered
//   ezusb speeds <kHz>...          the speeds the bridge reports
//   ezusb commands                 the command buffers received (and clear), ';'-separated
//   ezusb selected                 the speed index last selected (-1 for none)
//   usb add <serial> ready|unconfigured [scans|never]
//                                  a bridge as product 0x0003 or 0x0002; an unconfigured one
//                                  re-enumerates as ready <scans> device listings after its
//                                  firmware download ended (or never: it stays unconfigured)
//                                  Its bulk pipes: out 0x02, in 0x81 and in 0x86 (silent).
//   usb remove <serial>            unplugged: its handles fail
//   usb clear                      no devices at all
//   usb silent|speeds|commands|selected <serial> ...   as for ezusb
//   usb controls <serial>          the vendor control transfers received (and clear)
// A process that loads the plug-ins on its own (the server) runs the commands of the
// environment's KAVREL_USBSIM_SETUP, separated by ";", before the first device access.
#pragma once

#include <windows.h>

#include <cstdint>

#if defined(USBSIM_BUILDING)
#define USBSIM_API extern "C" __declspec(dllexport)
#else
#define USBSIM_API extern "C" __declspec(dllimport)
#endif

// Copies the reply line ("ok ...", "error ...") with its terminator; returns its length, or
// -1 when it does not fit.
USBSIM_API int UsbSim_Control(const char* command, char* reply, int capacity);

// The EZ-USB driver device: a handle (0 when the device is absent), its requests, closing.
USBSIM_API intptr_t UsbSim_EzUsbOpen();
USBSIM_API BOOL UsbSim_EzUsbRequest(intptr_t handle, DWORD code, const void* input, DWORD inputSize,
                                    void* output, DWORD outputSize, DWORD* returned);
USBSIM_API void UsbSim_EzUsbClose(intptr_t handle);

// The present devices of the bridge interface, one listing per index 0: copies the path of
// the device at the index; FALSE past the last one.
USBSIM_API BOOL UsbSim_DevicePath(int index, wchar_t* path, int capacity);
// A WinUSB handle on the present device with that path, or 0.
USBSIM_API intptr_t UsbSim_Open(const wchar_t* path);
USBSIM_API void UsbSim_Close(intptr_t handle);
// The bulk pipe ids of interface 0 (bit 7 set: in); returns their count.
USBSIM_API int UsbSim_QueryPipes(intptr_t handle, uint8_t* ids, int capacity);
USBSIM_API BOOL UsbSim_ControlTransfer(intptr_t handle, uint8_t requestType, uint8_t request,
                                       uint16_t value, uint16_t index, const uint8_t* data,
                                       uint16_t length);
USBSIM_API BOOL UsbSim_WritePipe(intptr_t handle, uint8_t pipe, const uint8_t* data, ULONG count,
                                 ULONG* sent);
// FALSE with ERROR_SEM_TIMEOUT when the bridge has nothing to send.
USBSIM_API BOOL UsbSim_ReadPipe(intptr_t handle, uint8_t pipe, uint8_t* buffer, ULONG count,
                                ULONG* received);
