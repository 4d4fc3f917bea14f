// The EZ-USB general-purpose driver device "\\.\Ezusb-0": opened once, then driven by
// requests. The plug-in file links one side: the Windows driver, or the simulated board's.
#pragma once

#include <windows.h>

#include <memory>

namespace CKavrel {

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
