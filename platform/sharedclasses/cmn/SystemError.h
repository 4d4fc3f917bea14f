// A failed Win32 call, with the system's error code and a message that names what failed.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace cmn {

class SystemError : public std::runtime_error {
public:
    SystemError(const std::string& what, DWORD error);

    DWORD error() const { return m_error; }

private:
    DWORD m_error;
};

// Throws SystemError for `what` with GetLastError().
[[noreturn]] void throwLastError(const std::string& what);

} // namespace cmn
