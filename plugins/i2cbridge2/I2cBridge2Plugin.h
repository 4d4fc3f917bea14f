// The second USB-to-I2C bridge plug-in: up to seven bridges of UsbLink as the devices "USB",
// "USB_I2C_1", ..., each opened by the first connect of its connections and closed by the
// last disconnect.
#pragma once

#include "UsbDevice.h"
#include "usbbridge/UsbBridgePlugin.h"

namespace CKavrel {

class I2cBridge2Plugin : public UsbBridgePlugin {
public:
    I2cBridge2Plugin() : UsbBridgePlugin(L"VRX_USB_I2C_PLUGIN") {}

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;
    int refreshDeviceList() override;
    int connect(int connection) override;
    int disconnect(int connection) override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    std::shared_ptr<UsbBridge> bridgeAt(int device) override;

private:
    // Under tableLock().
    void clearDevices();
    void buildDevices();
    std::shared_ptr<UsbDevice> deviceAt(int device);

    std::vector<std::shared_ptr<UsbDevice>> m_bridges;   // parallel to devices()
};

} // namespace CKavrel
