// The USB side of a real PC: SetupAPI's list of the bridge interface and WinUSB. Every pipe
// gets a transfer time-out, so that a bridge that stops answering cannot hold its caller.
#include "UsbHost.h"

#include "DebugText.h"

#include <new>

#include <setupapi.h>
#include <winusb.h>

namespace usblink {

namespace {

// {22DA5BA6-8057-4DBB-95CB-10CF84F9B6D2}
constexpr GUID bridgeInterface = {0x22da5ba6, 0x8057, 0x4dbb, {0x95, 0xcb, 0x10, 0xcf, 0x84, 0xf9, 0xb6, 0xd2}};
// Applied to each bulk pipe when a device is opened; a transfer that takes longer fails, and read
// or write then returns -1.
constexpr ULONG pipeTimeoutMs = 2000;

// Takes over both handles from WinUsbHost::open and releases them when destroyed.
class WinUsbDevice : public UsbDeviceLink {
public:
    WinUsbDevice(HANDLE file, WINUSB_INTERFACE_HANDLE usb) : m_file(file), m_usb(usb)
    {
        // Called from the constructor, this is the version of this class. The pipes must be known
        // before any transfer, because the time-out is set pipe by pipe.
        for (uint8_t pipe : bulkPipes()) {
            ULONG timeout = pipeTimeoutMs;
            WinUsb_SetPipePolicy(m_usb, pipe, PIPE_TRANSFER_TIMEOUT, sizeof timeout, &timeout);
        }
    }
    ~WinUsbDevice() override
    {
        // The WinUSB interface was made on top of the file handle, so it has to go first.
        WinUsb_Free(m_usb);
        CloseHandle(m_file);
    }

    std::vector<uint8_t> bulkPipes() override
    {
        std::vector<uint8_t> pipes;
        USB_INTERFACE_DESCRIPTOR descriptor = {};
        // A failed query gives an empty list, the same as an interface without bulk endpoints.
        if (!WinUsb_QueryInterfaceSettings(m_usb, 0, &descriptor))
            return pipes;
        for (UCHAR i = 0; i < descriptor.bNumEndpoints; ++i) {
            WINUSB_PIPE_INFORMATION pipe = {};
            // Control, interrupt and isochronous endpoints are passed over, as are those whose
            // query fails.
            if (WinUsb_QueryPipe(m_usb, 0, i, &pipe) && pipe.PipeType == UsbdPipeTypeBulk)
                pipes.push_back(pipe.PipeId);
        }
        return pipes;
    }
    int write(uint8_t pipe, const uint8_t* data, ULONG count) override
    {
        ULONG sent = 0;
        // Without an OVERLAPPED structure the call waits for the transfer, although the file was
        // opened as overlapped. The cast only meets the signature; the data is read, not changed.
        if (!WinUsb_WritePipe(m_usb, pipe, const_cast<PUCHAR>(data), count, &sent, nullptr))
            return -1;
        return static_cast<int>(sent);
    }
    int read(uint8_t pipe, uint8_t* buffer, ULONG count) override
    {
        ULONG received = 0;
        if (!WinUsb_ReadPipe(m_usb, pipe, buffer, count, &received, nullptr))
            return -1;
        return static_cast<int>(received);
    }
    bool vendorRequest(uint8_t request, uint16_t value, const uint8_t* data, uint16_t length) override
    {
        WINUSB_SETUP_PACKET setup = {};
        // 0x40 stands for host to device, vendor type, addressed to the device as a whole.
        setup.RequestType = 0x40;
        setup.Request = request;
        setup.Value = value;
        setup.Index = 0;
        // The size of the data stage; it must agree with the buffer length passed to the call
        // below.
        setup.Length = length;
        ULONG moved = 0;
        return WinUsb_ControlTransfer(m_usb, setup, const_cast<PUCHAR>(data), length, &moved, nullptr) != FALSE;
    }
    // Keeps the low 32 bits only, enough as a marker but not a handle to use again on 64-bit
    // Windows.
    int32_t fileMarker() const override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_file)); }
    int32_t interfaceMarker() const override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_usb)); }

private:
    HANDLE m_file;
    WINUSB_INTERFACE_HANDLE m_usb;
};

// The device path of one listed device, or nullopt after a debug text.
std::optional<std::wstring> devicePath(HDEVINFO list, SP_DEVINFO_DATA& device)
{
    SP_DEVICE_INTERFACE_DATA interfaceData = {};
    // SetupAPI checks this size and refuses the structure without it.
    interfaceData.cbSize = sizeof interfaceData;
    // Index 0 takes the first bridge interface of a device, so each device yields at most one
    // path.
    if (!SetupDiEnumDeviceInterfaces(list, &device, &bridgeInterface, 0, &interfaceData)) {
        debugText("ScanAllDevices(): ERROR: SetupDiEnumDeviceInterfaces() fails\n");
        return std::nullopt;
    }
    DWORD size = 0;
    // Asks for the size only: with no buffer the call is expected to fail with
    // ERROR_INSUFFICIENT_BUFFER and to fill in size. Any other error drops the device.
    if (!SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &size, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return std::nullopt;
    if (size == 0)
        return std::nullopt;
    // The structure ends in a path of variable length, so it is laid over a byte buffer of the
    // size just reported.
    std::vector<uint8_t> storage;
    try {
        storage.resize(size);
    } catch (const std::bad_alloc&) {
        debugText("ScanAllDevices(): ERROR: SetupDiGetDeviceInterfaceDetail(get length) fails\n");
        return std::nullopt;
    }
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // The size of the fixed structure, not of the buffer; SetupAPI uses it to tell the layout.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, size, &size, nullptr)) {
        debugText("ScanAllDevices(): ERROR: SetupDiGetDeviceInterfaceDetail(get info) fails\n");
        return std::nullopt;
    }
    return std::wstring(detail->DevicePath);
}

class WinUsbHost : public UsbHost {
public:
    std::optional<std::vector<std::wstring>> presentDevices() override
    {
        const HDEVINFO list = SetupDiGetClassDevsW(&bridgeInterface, nullptr, nullptr,
                                                   DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (list == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::vector<std::wstring> paths;
        SP_DEVINFO_DATA info = {};
        info.cbSize = sizeof info;
        // Ends when the index runs past the last device. One that gives no path is skipped and the
        // rest are still listed.
        for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &info); ++index)
            if (auto path = devicePath(list, info))
                paths.push_back(std::move(*path));
        SetupDiDestroyDeviceInfoList(list);
        return paths;
    }

    std::unique_ptr<UsbDeviceLink> open(const std::wstring& path, OpenFailure* failure) override
    {
        // WinUsb_Initialize needs a handle opened with FILE_FLAG_OVERLAPPED.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            *failure = OpenFailure::File;
            return nullptr;
        }
        WINUSB_INTERFACE_HANDLE usb = nullptr;
        if (!WinUsb_Initialize(file, &usb)) {
            // No WinUsbDevice owns the file yet, so it has to be closed here.
            CloseHandle(file);
            *failure = OpenFailure::Interface;
            return nullptr;
        }
        *failure = OpenFailure::None;
        return std::make_unique<WinUsbDevice>(file, usb);
    }
};

} // namespace

UsbHost& usbHost()
{
    static WinUsbHost host;
    return host;
}

} // namespace usblink
