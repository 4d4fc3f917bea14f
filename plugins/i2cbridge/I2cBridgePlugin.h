// The first USB-to-I2C bridge plug-in: one device "USB" over the EZ-USB driver, probed at
// initialisation, opened by the first connect and closed by the last disconnect.
#pragma once

#include "UsbI2CResource.h"
#include "usbbridge/UsbBridgePlugin.h"

namespace CKavrel {

class I2cBridgePlugin : public UsbBridgePlugin {
public:
    I2cBridgePlugin();

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;
    int refreshDeviceList() override;
    int connect(int connection) override;
    int disconnect(int connection) override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    std::shared_ptr<UsbBridge> bridgeAt(int device) override;

private:
    std::shared_ptr<UsbI2CResource> m_bridge;
    int32_t m_openCount = 0;
};

} // namespace CKavrel
