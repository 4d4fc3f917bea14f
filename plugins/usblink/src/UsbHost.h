// The seam between the library and the machine's USB stack: the device list of the bridges'
// interface class and, per opened device, its WinUSB interface. The library file links one
// side: SetupAPI and WinUSB, or the simulated board's devices.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace usblink {

// An opened device: its file and WinUSB interface, released when the object goes.
class UsbDeviceLink {
public:
    virtual ~UsbDeviceLink() = default;

    // The bulk pipe ids of interface 0, alternate setting 0, in endpoint order.
    virtual std::vector<uint8_t> bulkPipes() = 0;
    // Bytes moved, or -1 when the transfer failed or timed out (the error in GetLastError).
    virtual int write(uint8_t pipe, const uint8_t* data, ULONG count) = 0;
    virtual int read(uint8_t pipe, uint8_t* buffer, ULONG count) = 0;
    // A vendor control transfer from host to device (request type 0x40, index 0).
    virtual bool vendorRequest(uint8_t request, uint16_t value, const uint8_t* data,
                               uint16_t length) = 0;
    // What the shared table shows of the two handles (they are valid in this process only).
    virtual int32_t fileMarker() const = 0;
    virtual int32_t interfaceMarker() const = 0;
};

enum class OpenFailure { None, File, Interface };

class UsbHost {
public:
    virtual ~UsbHost() = default;

    // The paths of the present devices of the bridge interface class, or nullopt when the
    // list cannot be had. Devices whose details cannot be read are left out.
    virtual std::optional<std::vector<std::wstring>> presentDevices() = 0;
    // Opens the path (read and write, shared, overlapped) and its WinUSB interface; null on
    // failure, with the step that failed.
    virtual std::unique_ptr<UsbDeviceLink> open(const std::wstring& path, OpenFailure* failure) = 0;
};

UsbHost& usbHost();

} // namespace usblink
