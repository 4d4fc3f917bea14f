// An owned Windows handle (an event, a device), closed when it goes. Null and
// INVALID_HANDLE_VALUE both mean none.
#pragma once

#include <windows.h>

#include <utility>

namespace CKavrel {

class WinHandle {
public:
    explicit WinHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~WinHandle() { reset(); }
    WinHandle(WinHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    WinHandle& operator=(WinHandle&& other) noexcept
    {
        reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    WinHandle(const WinHandle&) = delete;
    WinHandle& operator=(const WinHandle&) = delete;

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// A new event; throws std::runtime_error "Cannot create Win32 Event" when none can be made.
WinHandle createEvent(bool manualReset);

} // namespace CKavrel
