// The EZ-USB general-purpose driver device "\\.\Ezusb-0": opened once, then driven by
// requests. A deliverable links one side: the Windows driver, or the simulated board's (the
// I2cBridge plug-in and the USB page of CKavrelUI share the seam and the control codes).
#pragma once

#include <windows.h>

#include <memory>

namespace CKavrel {

// Control codes of the driver: pipe information (1024-byte output, the pipe count at byte 12),
// claiming and releasing a pipe, and the bulk transfers (input: the 4-byte pipe number).
namespace EzUsbRequest {
constexpr DWORD pipeInformation = 0x222000;
constexpr DWORD getFreePipe = 0x222088;
constexpr DWORD releasePipe = 0x22208C;
constexpr DWORD bulkWrite = 0x222051;
constexpr DWORD bulkRead = 0x22204E;
constexpr DWORD pipeInformationSize = 1024;
constexpr size_t pipeCountOffset = 12;
} // namespace EzUsbRequest

class EzUsbDriver {
public:
    virtual ~EzUsbDriver() = default;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // One request; false when it failed or did not end within the driver side's time-out.
    virtual bool request(DWORD code, const void* input, DWORD inputSize, void* output,
                         DWORD outputSize, DWORD* returned) = 0;
};

std::unique_ptr<EzUsbDriver> makeEzUsbDriver();

} // namespace CKavrel
