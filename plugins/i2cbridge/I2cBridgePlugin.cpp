/*
 * Ties the plug-in calls to one shared bridge object. initialize stores it after a trial open,
 * connect and disconnect count its users, and finalize lets go of it. The table lock guards the
 * pointer and the count in these calls, and an empty pointer is what makes connect, disconnect and
 * refreshDeviceList answer NotInitialized.
 */
#include "I2cBridgePlugin.h"

#include "usbbridge/EUSB.h"

namespace CKavrel {

I2cBridgePlugin::I2cBridgePlugin() : UsbBridgePlugin(L"USB_I2C_PLUGIN")
{
    devices().push_back(bridgeDevice(L"USB"));
}

const kvp::ErrorTexts& I2cBridgePlugin::errorTexts() const
{
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Table, bridgeStatusTexts());
    return texts;
}

int I2cBridgePlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    std::lock_guard<std::mutex> hold(tableLock());
    // The bridge is stored only once the probe has passed, so a failed initialize can be repeated,
    // while one after a success skips the probe.
    if (!m_bridge) {
        // The probe: a board that cannot be opened leaves the plug-in without its bridge.
        auto bridge = std::make_shared<UsbI2CResource>(makeEzUsbDriver());
        try {
            bridge->open();
            bridge->close();
        } catch (const kvp::StatusError&) {
            return DriverInitializationError;
        }
        m_bridge = std::move(bridge);
    }
    // Checked after the probe: a name buffer that is too small fails the call, yet the bridge is
    // kept.
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int I2cBridgePlugin::finalize()
{
    std::lock_guard<std::mutex> hold(tableLock());
    m_bridge.reset();
    return kvp::Success;
}

int I2cBridgePlugin::refreshDeviceList()
{
    std::lock_guard<std::mutex> hold(tableLock());
    return m_bridge ? kvp::Success : kvp::NotInitialized;
}

std::shared_ptr<UsbBridge> I2cBridgePlugin::bridgeAt(int)
{
    // Empty until initialize succeeds and again after finalize; the index is ignored because there
    // is one device.
    return m_bridge;
}

int I2cBridgePlugin::connect(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (usableEntry(connection) == nullptr)
        return kvp::NullArgument;
    if (!m_bridge)
        return kvp::NotInitialized;
    // open() throws on failure, before the count goes up, so a failed connect needs no disconnect
    // to balance it.
    if (!m_bridge->isOpen())
        m_bridge->open();
    ++m_openCount;
    return kvp::Success;
}

int I2cBridgePlugin::disconnect(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (usableEntry(connection) == nullptr)
        return kvp::NullArgument;
    if (!m_bridge)
        return kvp::NotInitialized;
    // A disconnect without a connect leaves the count at 0, so the next connect still opens.
    if (m_openCount <= 0)
        return kvp::Success;
    if (--m_openCount == 0)
        m_bridge->close();
    return kvp::Success;
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    static CKavrel::I2cBridgePlugin plugin;
    return plugin;
}
