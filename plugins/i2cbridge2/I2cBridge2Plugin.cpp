#include "I2cBridge2Plugin.h"

#include "usbbridge/EUSB.h"
#include "usblink/UsbLink.h"

#include <windows.h>

#include <chrono>

namespace CKavrel {

namespace {

constexpr int maxBridges = 7;
constexpr DWORD loadingPollMs = 100;
// How long a refresh waits for bridges that are loading their firmware; a bridge that is not
// ready by then is left out, and the next refresh looks for it again.
constexpr std::chrono::milliseconds loadingLimit{5000};

std::wstring deviceName(size_t index)
{
    return index == 0 ? L"USB" : L"USB_I2C_" + std::to_wstring(index);
}

// Opens and closes every id, rescanning while one is still loading its firmware.
void waitForLoadingBridges()
{
    const auto deadline = std::chrono::steady_clock::now() + loadingLimit;
    for (int id = 0; id < maxBridges; ++id) {
        const int result = VRXUsb_OpenDevice(id);
        if (result == id) {
            VRXUsb_CloseDevice(id);
        } else if (result == VRXUsb_Loading && std::chrono::steady_clock::now() < deadline) {
            Sleep(loadingPollMs);
            VRXUsb_RescanBus();
            id = -1;   // from the first id again
        }
    }
}

} // namespace

const kvp::ErrorTexts& I2cBridge2Plugin::errorTexts() const
{
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Table, [] {
        auto own = bridgeStatusTexts();
        own.push_back({ConnectFailed, L"Failed to connect"});
        return own;
    }());
    return texts;
}

int I2cBridge2Plugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    if (VRXUsb_InitDriver() == 0)
        return DriverInitializationError;
    const int status = refreshDeviceList();
    if (status != kvp::Success)
        return status;
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int I2cBridge2Plugin::finalize()
{
    {
        std::lock_guard<std::mutex> hold(tableLock());
        clearDevices();
    }
    VRXUsb_FreeDriver();
    return kvp::Success;
}

void I2cBridge2Plugin::clearDevices()
{
    // A device whose last reference goes closes itself.
    devices().clear();
    m_bridges.clear();
}

void I2cBridge2Plugin::buildDevices()
{
    waitForLoadingBridges();
    for (int id = 0; id < maxBridges; ++id) {
        if (VRXUsb_OpenDevice(id) != id)
            continue;
        devices().push_back(bridgeDevice(deviceName(m_bridges.size())));
        m_bridges.push_back(std::make_shared<UsbDevice>(id));
        VRXUsb_CloseDevice(id);
    }
}

int I2cBridge2Plugin::refreshDeviceList()
{
    std::lock_guard<std::mutex> hold(tableLock());
    clearDevices();
    try {
        buildDevices();
    } catch (...) {
        clearDevices();
        return DriverInitializationError;
    }
    return kvp::Success;
}

std::shared_ptr<UsbDevice> I2cBridge2Plugin::deviceAt(int device)
{
    if (device < 0 || static_cast<size_t>(device) >= m_bridges.size())
        return nullptr;
    return m_bridges[static_cast<size_t>(device)];
}

std::shared_ptr<UsbBridge> I2cBridge2Plugin::bridgeAt(int device)
{
    return deviceAt(device);
}

int I2cBridge2Plugin::connect(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return kvp::NullArgument;
    const std::shared_ptr<UsbDevice> device = deviceAt(entry->device);
    if (!device)
        return kvp::NotInitialized;
    try {
        if (!device->open())
            return ConnectFailed;
    } catch (const kvp::StatusError&) {
        throw;
    } catch (const std::exception&) {
        return ConnectFailed;
    }
    ++device->connectionCount();
    try {
        device->selectSpeed(entry->frequency);
    } catch (...) {
        // The host does not disconnect a connection whose connect failed: take it back, so
        // the device still closes with its last connection.
        if (--device->connectionCount() == 0)
            device->close();
        throw;
    }
    return kvp::Success;
}

int I2cBridge2Plugin::disconnect(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return kvp::NullArgument;
    const std::shared_ptr<UsbDevice> device = deviceAt(entry->device);
    if (!device)
        return kvp::NotInitialized;
    int32_t& count = device->connectionCount();
    // A disconnect without a connect leaves the count at 0.
    if (count > 0 && --count == 0)
        device->close();
    return kvp::Success;
}

} // namespace CKavrel
