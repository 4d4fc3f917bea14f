// The parallel-port plug-in's own status codes and the exceptions that carry them.
#pragma once

#include "kvp/Status.h"

#include <stdexcept>

namespace CKavrel {

enum ParallelStatus : int {
    InvalidDdcReply = 15,
    NoAcknowledge = 18,
    SdaLineStuck = 19,
    SclLineStuck = 20,
    ClockStretchTooLong = 21,
    InvalidReadLength = 22,
    PortAlreadyOpen = 23,
    PortNotConnected = 24,
    DriverInitializationError = 1001,
    PortNotOpen = 1004,
};

// A failure of the I2C engine; the exports return its code.
class EParallel : public kvp::StatusError {
public:
    explicit EParallel(int status) : kvp::StatusError(status, "parallel I2C engine") {}
};

// SCL was read although the cable cannot read it.
class EParPort : public std::runtime_error {
public:
    EParPort()
        : std::runtime_error(
              "Some of the pins that are required by the I2C engine are marked as 'not used'. "
              "Check your cable specifications for any errors. Alternatively, your cable might "
              "not be suitable for Kavrel usage")
    {
    }
};

} // namespace CKavrel
