// A second-generation bridge: one UsbLink device id, its pipe pair and its speed table.
// Closes the device when the last reference goes.
#pragma once

#include "usbbridge/SpeedTable.h"
#include "usbbridge/UsbBridgePlugin.h"

namespace CKavrel {

class UsbDevice : public UsbBridge {
public:
    explicit UsbDevice(int id) : m_id(id) {}
    ~UsbDevice() override;

    // Opens the device unless it is open, then reads its speeds and selects the first one;
    // a failure there closes it and is passed on (EUSB). False when UsbLink cannot open it.
    bool open();
    void close();

    // Connected connections; the plug-in counts them under its lock.
    int32_t& connectionCount() { return m_connections; }

    bool isOpen() override { return m_open; }
    void selectSpeed(int32_t frequency) override { m_speeds.select(*this, frequency); }
    void sendCommand(const UsbCommandBuffer& buffer) override;
    void sendSetting(const UsbCommandBuffer& buffer) override;
    int readPacket(uint8_t* packet) override;
    void readStatus() override;

private:
    int write(const UsbCommandBuffer& buffer);

    const int m_id;
    uint8_t m_readPipe = 0;
    uint8_t m_writePipe = 0;
    bool m_open = false;
    int32_t m_connections = 0;
    SpeedTable m_speeds;
};

} // namespace CKavrel
