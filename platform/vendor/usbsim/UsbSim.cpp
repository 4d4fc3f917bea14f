// The stand-in's entry points over the simulated USB devices of this process.
#include "usbsim.h"

#include "SimulatedUsb.h"

#include <cstring>
#include <string>

// Treats a null command as an empty line. The command runs before the reply buffer is examined, so
// a result of -1 does not mean that it had no effect.
USBSIM_API int UsbSim_Control(const char* command, char* reply, int capacity)
{
    const std::string text = SimulatedUsb::instance().control(command != nullptr ? command : "");
    // Equality is refused too, leaving room for the terminator: a reply of 10 characters needs a
    // capacity of 11.
    if (reply == nullptr || capacity <= 0 || text.size() >= static_cast<size_t>(capacity))
        return -1;
    std::memcpy(reply, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

USBSIM_API intptr_t UsbSim_EzUsbOpen()
{
    return SimulatedUsb::instance().ezUsbOpen();
}

// The count behind returned is written unconditionally, so it must point to a variable even if the
// caller ignores it.
USBSIM_API BOOL UsbSim_EzUsbRequest(intptr_t handle, DWORD code, const void* input, DWORD inputSize,
                                    void* output, DWORD outputSize, DWORD* returned)
{
    return SimulatedUsb::instance().ezUsbRequest(handle, code, input, inputSize, output, outputSize,
                                                 returned);
}

USBSIM_API void UsbSim_EzUsbClose(intptr_t handle)
{
    SimulatedUsb::instance().ezUsbClose(handle);
}

USBSIM_API BOOL UsbSim_DevicePath(int index, wchar_t* path, int capacity)
{
    std::wstring found;
    // A null path is rejected before the lookup, so it does not count as a listing. A path that
    // does not fit also gives FALSE, the same answer as past the last device.
    if (path == nullptr || !SimulatedUsb::instance().devicePath(index, &found) ||
        found.size() >= static_cast<size_t>(capacity))
        return FALSE;
    // The size is in bytes and includes the terminator.
    std::memcpy(path, found.c_str(), (found.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

USBSIM_API intptr_t UsbSim_Open(const wchar_t* path)
{
    // The check comes first because a std::wstring cannot be built from null.
    return path != nullptr ? SimulatedUsb::instance().open(path) : 0;
}

USBSIM_API void UsbSim_Close(intptr_t handle)
{
    SimulatedUsb::instance().close(handle);
}

USBSIM_API int UsbSim_QueryPipes(intptr_t handle, uint8_t* ids, int capacity)
{
    return SimulatedUsb::instance().queryPipes(handle, ids, capacity);
}

// The index argument is accepted for the shape of the call but left unnamed and not passed on.
USBSIM_API BOOL UsbSim_ControlTransfer(intptr_t handle, uint8_t requestType, uint8_t request,
                                       uint16_t value, uint16_t, const uint8_t* data, uint16_t length)
{
    return SimulatedUsb::instance().controlTransfer(handle, requestType, request, value, data, length);
}

USBSIM_API BOOL UsbSim_WritePipe(intptr_t handle, uint8_t pipe, const uint8_t* data, ULONG count,
                                 ULONG* sent)
{
    return SimulatedUsb::instance().writePipe(handle, pipe, data, count, sent);
}

USBSIM_API BOOL UsbSim_ReadPipe(intptr_t handle, uint8_t pipe, uint8_t* buffer, ULONG count,
                                ULONG* received)
{
    return SimulatedUsb::instance().readPipe(handle, pipe, buffer, count, received);
}
