// UsbLink: the USB bridge driver library. Finds the second-generation USB-to-I2C bridges by
// their device interface, loads their firmware, and moves raw bytes over their bulk pipes.
// Every process that loads it shares one device table ("VRXUsbData", guarded for bus scans by
// "VRXUsbMutex"); ids are the table's slots 0-7.
#pragma once

#if defined(USBLINK_BUILDING)
#define VRXUSB_API extern "C" __declspec(dllexport)
#else
#define VRXUSB_API extern "C" __declspec(dllimport)
#endif

// Results of VRXUsb_OpenDevice and VRXUsb_GetDeviceStatus.
enum VRXUsbStatus {
    VRXUsb_NoDevice = -1,        // no such slot, or the open failed
    VRXUsb_NotOpen = -2,         // not open, or not ready
    VRXUsb_OpenHere = -3,        // ready and open by the calling process
    VRXUsb_Loading = -4,         // firmware being loaded
    VRXUsb_OpenElsewhere = -5,   // ready and open by another process
};

// 1, or 0 when the shared table or its mutex cannot be had; then a bus scan.
VRXUSB_API int VRXUsb_InitDriver();
// 1; the table, the mutex and open devices stay.
VRXUSB_API int VRXUsb_FreeDriver();
// 1 after a bus scan.
VRXUSB_API int VRXUsb_RescanBus();
// The number of slots ever filled.
VRXUSB_API int VRXUsb_GetDeviceCount();
// The id opened for this process, -1 or -4; a negative id picks a free ready device.
VRXUSB_API int VRXUsb_OpenDevice(int id);
// 1 when the slot exists; closes it when this process has it open.
VRXUSB_API int VRXUsb_CloseDevice(int id);
VRXUSB_API int VRXUsb_GetDeviceStatus(int id);
// The slot's path hash (CRC-32/BZIP2 of its UTF-16 path with the terminator), -1 for no slot.
VRXUSB_API int VRXUsb_GetDeviceHandle(int id);
VRXUSB_API int VRXUsb_GetDeviceIdByHandle(int handle);
// Copies up to min(size, 16) pipe ids; returns the number of bulk-in (bulk-out) pipes, -1 for
// no slot or a null buffer.
VRXUSB_API int VRXUsb_GetReadPipes(int id, unsigned char* buffer, unsigned size);
VRXUSB_API int VRXUsb_GetWritePipes(int id, unsigned char* buffer, unsigned size);
// Bytes moved; 0 when the device is not open by this process; -1 when the transfer fails or,
// for a read, times out.
VRXUSB_API int VRXUsb_Write(int id, int pipe, const unsigned char* data, int count);
VRXUSB_API int VRXUsb_Read(int id, int pipe, unsigned char* buffer, int count);
