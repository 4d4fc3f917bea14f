// The driver side of a real PC: the EZ-USB driver's device through DeviceIoControl. Requests
// run overlapped, so that a board that never answers a bulk read cannot hold the plug-in.
#include "EzUsbDriver.h"

namespace CKavrel {

namespace {

constexpr const wchar_t* devicePath = L"\\\\.\\Ezusb-0";
// Limits the wait for a pending request, after which it is cancelled and reported as failed.
constexpr DWORD requestTimeoutMs = 2000;

class Win32EzUsbDriver : public EzUsbDriver {
public:
    ~Win32EzUsbDriver() override { close(); }

    bool open() override
    {
        m_device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so m_device uses that
        // value for closed.
        if (m_device == INVALID_HANDLE_VALUE)
            return false;
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_event == nullptr) {
            // Gives the device handle back, so that isOpen does not report a driver that has no
            // event to wait on.
            close();
            return false;
        }
        return true;
    }

    // Copes with a half-finished open and with repeated calls, since each handle is tested and
    // then reset.
    void close() override
    {
        if (m_device != INVALID_HANDLE_VALUE)
            CloseHandle(m_device);
        if (m_event != nullptr)
            CloseHandle(m_event);
        m_device = INVALID_HANDLE_VALUE;
        m_event = nullptr;
    }

    bool isOpen() const override { return m_device != INVALID_HANDLE_VALUE; }

    bool request(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                 DWORD* returned) override
    {
        *returned = 0;
        OVERLAPPED overlapped = {};
        // The one event is shared by successive requests, so calls on the same object must not run
        // at the same time.
        overlapped.hEvent = m_event;
        ResetEvent(m_event);
        if (DeviceIoControl(m_device, code, const_cast<void*>(input), inputSize, output,
                            outputSize, returned, &overlapped))
            return true;
        // ERROR_IO_PENDING means the request was started and is still running; another error means
        // it never got that far.
        if (GetLastError() != ERROR_IO_PENDING)
            return false;
        if (WaitForSingleObject(m_event, requestTimeoutMs) != WAIT_OBJECT_0) {
            CancelIoEx(m_device, &overlapped);
            // The cancelled request must end before its buffers go.
            GetOverlappedResult(m_device, &overlapped, returned, TRUE);
            *returned = 0;
            return false;
        }
        // The event is already signalled, so no further wait is asked for; this fetches the final
        // status and byte count.
        return GetOverlappedResult(m_device, &overlapped, returned, FALSE) != FALSE;
    }

private:
    HANDLE m_device = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;
};

} // namespace

std::unique_ptr<EzUsbDriver> makeEzUsbDriver()
{
    return std::make_unique<Win32EzUsbDriver>();
}

} // namespace CKavrel
