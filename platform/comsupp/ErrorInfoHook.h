// Carries a COM call's error info from a local server back to its client.
//
// Wine's channel does not pass the thread's IErrorInfo across processes. A channel hook
// registered in both processes sends the server thread's error info (description, GUID,
// source, help file and context) with each reply and installs it on the client thread, so a
// C++ client's GetErrorInfo and _com_error see what the server set, as on Windows.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace comsupp {

// Registers the hook for the process; later calls do nothing. Call it when COM is initialised
// in a server or client process. Returns the registration's HRESULT.
HRESULT installErrorInfoHook();

// Initialises COM on the calling thread for its lifetime, and installs the hook.
class ScopedComInit {
public:
    explicit ScopedComInit(DWORD model = COINIT_MULTITHREADED);
    ~ScopedComInit();
    ScopedComInit(const ScopedComInit&) = delete;
    ScopedComInit& operator=(const ScopedComInit&) = delete;

    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

} // namespace comsupp
