// The serial plug-in: one device per COM port and FTDI adapter, each with the protocol
// "serial"; connections with typed line settings behind seven fixed properties, addressed by
// 1-based handles that keep counting across finalisation.
#pragma once

#include "SerialPortBase.h"
#include "SerialSettings.h"
#include "kvp/FramePlugin.h"
#include "kvp/Loggers.h"

#include <memory>
#include <vector>

namespace CKavrel {

class SerialPlugin : public kvp::FramePlugin {
public:
    SerialPlugin();
    ~SerialPlugin() override;

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;
    int refreshDeviceList() override { return kvp::NotImplemented; }
    int getNumberOfDevices(int* count) override;

    int allocateConnection(int device, int protocol, int* connection) override;
    int releaseConnection(int connection) override;
    int connect(int connection) override;
    int disconnect(int connection) override;
    int getPropertyCount(int connection, int* count) override;
    int getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                    int valueCapacity) override;
    int setProperty(int connection, int index, const wchar_t* name, const wchar_t* value) override;

    int getDevicePropertyCount(int device, int* count) override;
    int getDeviceProperty(int, int, wchar_t*, int, wchar_t*, int) override { return kvp::NullArgument; }
    int setDeviceProperty(int, int, const wchar_t*) override { return kvp::NullArgument; }
    int getProtocolPropertyCount(int device, int protocol, int* count) override;

    int streamWrite(int connection, const unsigned char* data, int length, int timeoutMs) override;
    int streamRead(int connection, unsigned char* data, int length, int* received, int timeoutMs) override;

    int setStdOutLogger(KVP_LoggerFunction logger, intptr_t context) override;
    int setStdErrLogger(KVP_LoggerFunction logger, intptr_t context) override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;

private:
    struct DeviceState {
        std::shared_ptr<SerialPortBase> port;
        int openCount = 0;
    };
    struct ConnectionEntry {
        SerialSettings settings;
        bool inUse;
        int device;
    };
    // What a transfer works with after the table lock is released.
    struct Transfer {
        std::shared_ptr<SerialPortBase> port;
        SerialSettings settings;
    };

    // Under the table lock: the entry of a handle in use whose device exists, or null.
    ConnectionEntry* usableEntry(int connection);
    // KVP_Connect and KVP_Disconnect: the change runs on the device of a usable handle under
    // the table lock and the port's lock; a port failure is logged and gives `failure`.
    template <class Change>
    int changeDevice(int connection, const char* function, int failure, Change&& change);
    // The connection's port and settings, or null port for an unusable handle.
    Transfer transferFor(int connection);
    void buildDevices();
    void closeAndDropDevices();
    void logError(const char* function, const std::exception& e) const;
    // KVP_StreamRead of 0 bytes with time-out 0: the port's look at its device, logging nothing.
    static int lookAt(SerialPortBase& port, int* received);

    kvp::Loggers m_loggers;
    std::vector<DeviceState> m_states;   // parallel to devices()
    std::vector<ConnectionEntry> m_connections;
};

} // namespace CKavrel
