// The serial plug-in's own status codes, and the failures inside it that exports turn into them.
#pragma once

#include <stdexcept>
#include <string>

namespace CKavrel {

enum SerialStatus : int {
    ReadError = 15,
    WriteError = 16,
    OperationCancelled = 17,
    ConnectFailed = 100,
    DisconnectFailed = 101,
};

// A failure of a port or of its reader thread, with its text.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A timed read that ran out of time with fewer bytes than asked for.
class SerialTimeout : public SerialError {
public:
    SerialTimeout() : SerialError("timeout") {}
};

// A timed read whose port was closed while it waited.
class SerialClosed : public SerialError {
public:
    SerialClosed() : SerialError("the port was closed") {}
};

// A Win32 or D2XX call that failed, with its system error number.
class SerialSystemError : public SerialError {
public:
    SerialSystemError(const std::string& what, unsigned long error)
        : SerialError(what + " (system error " + std::to_string(error) + ")"), m_error(error) {}
    unsigned long error() const { return m_error; }

private:
    unsigned long m_error;
};

// Throws SerialSystemError: the text, then the system error number.
[[noreturn]] void throwSystemError(const std::string& what, unsigned long error);

// True for a system error of an open port that says its device is gone: unplugged, or its far
// end closed (under Wine a pseudo-terminal's hang-up fails the reader's read with
// ERROR_BROKEN_PIPE).
bool meansDeviceGone(unsigned long error);

} // namespace CKavrel
