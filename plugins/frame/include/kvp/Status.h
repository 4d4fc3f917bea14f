// Status codes of the plug-in interface and the exceptions that carry them inside a plug-in.
#pragma once

#include <stdexcept>
#include <string>

namespace kvp {

// Codes 1 to 14 are shared by every plug-in; 15 and up are each plug-in's own.
enum Status : int {
    Success = 0,
    Timeout = 1,
    NotImplemented = 2,
    InvalidHandle = 3,
    InvalidParameter = 4,
    DeviceUnavailable = 5,
    DeviceInUse = 6,
    InvalidValue = 7,
    InvalidProtocol = 8,
    InvalidConnection = 9,
    NotInitialized = 10,
    NotConnected = 11,
    NotEnoughMemory = 12,
    NullArgument = 13,
    StringConversionError = 14,
};

// A status above this base is a Windows system error number plus the base.
constexpr int SystemErrorBase = 2000;

// The interface number every plug-in reports.
constexpr int InterfaceNumber = 200;

// A failure that an export returns as its status.
class StatusError : public std::runtime_error {
public:
    explicit StatusError(int status, const std::string& what = "plug-in status")
        : std::runtime_error(what), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// A property text that does not convert; exports return StringConversionError for it.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StringNumericConversionError : public ConversionError {
public:
    StringNumericConversionError() : ConversionError("text is not a number in range") {}
};

class StringBooleanConversionError : public ConversionError {
public:
    StringBooleanConversionError() : ConversionError("text is not a boolean") {}
};

} // namespace kvp
