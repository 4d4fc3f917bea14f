// What both USB-to-I2C bridge plug-ins share: their devices' protocols, the connection table
// with 0-based handles and the typed properties "I2CAddress" and "Frequency", and the five
// transfer exports over the command protocol. Each plug-in supplies its bridges, their opening
// and closing, and its own initialisation.
#pragma once

#include "kvp/FramePlugin.h"
#include "usbbridge/BridgeChannel.h"

#include <memory>

namespace CKavrel {

// A bridge as the transfers see it.
class UsbBridge : public BridgeChannel {
public:
    virtual bool isOpen() = 0;
    // Selects the bridge's speed closest to the frequency (sent only when it changes).
    virtual void selectSpeed(int32_t frequency) = 0;
};

class UsbBridgePlugin : public kvp::FramePlugin {
public:
    int cancel() override { return kvp::Success; }

    int allocateConnection(int device, int protocol, int* connection) override;
    int releaseConnection(int connection) override;
    int getPropertyCount(int connection, int* count) override;
    int getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                    int valueCapacity) override;
    int setProperty(int connection, int index, const wchar_t* name, const wchar_t* value) override;

    int i2cWrite(int connection, const unsigned char* data, int length) override;
    int i2cRead(int connection, unsigned char* data, int length) override;
    int i2cWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                         unsigned char* readData, int readLength) override;
    int ddcSend(int connection, const unsigned char* message, int length) override;
    int ddcReceive(int connection, unsigned char* reply, int length, int* received) override;

protected:
    using FramePlugin::FramePlugin;

    enum ProtocolIndex { Ddc = 0, I2c = 1 };

    struct ConnectionEntry {
        uint8_t address = 0x6E;
        int32_t frequency = 100000;
        int protocol = Ddc;
        bool inUse = true;
        int device = 0;
    };

    // A device of the bridge plug-ins: "ddc" and "i2c" on the I2C bus.
    static kvp::DeviceDescription bridgeDevice(std::wstring name);
    // The texts of the codes both bridge plug-ins know.
    static std::vector<kvp::OwnText> bridgeStatusTexts();

    // Under tableLock(): the entry of a handle that is in use, or null.
    ConnectionEntry* usableEntry(int connection);
    // Under tableLock(): the bridge of a device index, or null when there is none (status 10).
    virtual std::shared_ptr<UsbBridge> bridgeAt(int device) = 0;

private:
    template <class Body>
    int transfer(int connection, bool argumentsValid, int protocol, Body&& body);
    int write(int connection, int protocol, const unsigned char* data, int length);

    std::vector<ConnectionEntry> m_connections;
};

} // namespace CKavrel
