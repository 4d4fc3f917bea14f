// The first-generation bridge over the EZ-USB driver: its pipes, its speed table and the
// command protocol's bulk transfers, each operation under the bridge's own lock.
#pragma once

#include <EzUsbDriver.h>
#include "usbbridge/SpeedTable.h"
#include "usbbridge/UsbBridgePlugin.h"

#include <mutex>

namespace CKavrel {

class UsbI2CResource : public UsbBridge {
public:
    explicit UsbI2CResource(std::unique_ptr<EzUsbDriver> driver) : m_driver(std::move(driver)) {}
    ~UsbI2CResource() override;

    // Opens the driver, takes a pipe pair and selects the first speed. A failure in the speed
    // steps closes the bridge again; one before them leaves what was obtained, and the next
    // open goes on from there. Throws EUSB.
    void open();
    void close();

    bool isOpen() override;
    void selectSpeed(int32_t frequency) override;
    void sendCommand(const UsbCommandBuffer& buffer) override;
    int readPacket(uint8_t* packet) override;
    void readStatus() override;

private:
    void takePipes();
    bool pipeRequest(DWORD code, int32_t pipe, void* output, DWORD outputSize, DWORD* returned);

    // Operations call one another (open runs the speed query), so the lock is recursive.
    std::recursive_mutex m_lock;
    SpeedTable m_speeds;
    std::unique_ptr<EzUsbDriver> m_driver;
    int32_t m_writePipe = -1;
    int32_t m_readPipe = -1;
    bool m_open = false;
};

} // namespace CKavrel
