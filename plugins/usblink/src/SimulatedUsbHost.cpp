// The USB side of the tests: the simulated board's bridge devices (UsbSim).
#include "UsbHost.h"

#include "usbsim.h"

namespace usblink {

namespace {

constexpr int pathCapacity = 1024;

// Owns one simulator handle from construction to destruction, when it is closed.
class SimulatedDevice : public UsbDeviceLink {
public:
    explicit SimulatedDevice(intptr_t handle) : m_handle(handle) {}
    ~SimulatedDevice() override { UsbSim_Close(m_handle); }

    std::vector<uint8_t> bulkPipes() override
    {
        // Room for 32 pipe ids; the count from the simulator sets how many are passed on.
        uint8_t ids[32];
        const int count = UsbSim_QueryPipes(m_handle, ids, sizeof ids);
        return std::vector<uint8_t>(ids, ids + count);
    }
    int write(uint8_t pipe, const uint8_t* data, ULONG count) override
    {
        ULONG sent = 0;
        return UsbSim_WritePipe(m_handle, pipe, data, count, &sent) ? static_cast<int>(sent) : -1;
    }
    int read(uint8_t pipe, uint8_t* buffer, ULONG count) override
    {
        ULONG received = 0;
        return UsbSim_ReadPipe(m_handle, pipe, buffer, count, &received) ? static_cast<int>(received) : -1;
    }
    bool vendorRequest(uint8_t request, uint16_t value, const uint8_t* data, uint16_t length) override
    {
        return UsbSim_ControlTransfer(m_handle, 0x40, request, value, 0, data, length) != FALSE;
    }
    // There is a single handle here, so both markers show the same low 32 bits of it.
    int32_t fileMarker() const override { return static_cast<int32_t>(m_handle); }
    int32_t interfaceMarker() const override { return static_cast<int32_t>(m_handle); }

private:
    intptr_t m_handle;
};

class SimulatedUsbHost : public UsbHost {
public:
    // Asks for index 0, 1, 2 and so on until the simulator has no path to give. With no devices
    // the list is empty; nullopt is not used here.
    std::optional<std::vector<std::wstring>> presentDevices() override
    {
        std::vector<std::wstring> paths;
        wchar_t path[pathCapacity];
        for (int index = 0; UsbSim_DevicePath(index, path, pathCapacity); ++index)
            paths.emplace_back(path);
        return paths;
    }
    std::unique_ptr<UsbDeviceLink> open(const std::wstring& path, OpenFailure* failure) override
    {
        // A zero handle means the open failed. Opening is one step here, so the failure is
        // reported as File and Interface does not occur.
        const intptr_t handle = UsbSim_Open(path.c_str());
        *failure = handle != 0 ? OpenFailure::None : OpenFailure::File;
        return handle != 0 ? std::make_unique<SimulatedDevice>(handle) : nullptr;
    }
};

} // namespace

UsbHost& usbHost()
{
    // Built on the first call and shared by all later ones.
    static SimulatedUsbHost host;
    return host;
}

} // namespace usblink
