// The failure of the USB-to-I2C bridge plug-ins: one status, which the exports return.
#pragma once

#include "kvp/Status.h"

namespace CKavrel {

// Status codes of the bridge plug-ins beyond the shared ones.
enum UsbStatus : int {
    ShortReply = 15,           // fewer bytes than asked, or a DDC reply that fails its check
    WriteCountMismatch = 16,
    UsbReadFailed = 18,
    UsbNack = 19,
    UsbWriteFailed = 20,
    UsbOpenFailed = 21,
    PipeInfoFailed = 22,
    NoFreePipe = 23,
    InvalidPipeInfo = 24,
    SpeedQueryFailed = 25,
    InvalidSpeedIndex = 26,
    DriverInitializationError = 1001,
    PortNotOpen = 1004,
    ConnectFailed = 1005,
};

class EUSB : public kvp::StatusError {
public:
    explicit EUSB(int status) : kvp::StatusError(status, "USB bridge status") {}
};

} // namespace CKavrel
