// The reference frame: a device table whose entries own a transport object and an open count,
// device property lists, and a connection table addressed by positional handles.
#pragma once

#include "kvp/FramePlugin.h"

#include <functional>
#include <memory>
#include <string_view>

namespace kvp {

// A device's transport object. Each guards its device with its own lock; a transfer holds a
// shared reference, so the tables may drop it meanwhile.
class Transport {
public:
    virtual ~Transport() = default;
    virtual bool isOpen() = 0;
    // Applies the device's properties and opens; throws what the export returns.
    virtual void open(const PropertyList& deviceProperties) = 0;
    virtual void close() = 0;
};

struct TableRules {
    int firstHandle = 1;                      // handle of the first connection after Initialize
    int unknownProtocolStatus = InvalidProtocol;  // KVP_AllocateConnection's protocol fault
    bool finalizeKeepsConnections = false;
};

class TablePlugin : public FramePlugin {
public:
    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;

    int allocateConnection(int device, int protocol, int* connection) override;
    int releaseConnection(int connection) override;
    int connect(int connection) override;
    int disconnect(int connection) override;
    int getPropertyCount(int connection, int* count) override;
    int getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                    int valueCapacity) override;
    int setProperty(int connection, int index, const wchar_t* name, const wchar_t* value) override;

    int getDevicePropertyCount(int device, int* count) override;
    int getDeviceProperty(int device, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                          int valueCapacity) override;
    int setDeviceProperty(int device, int index, const wchar_t* value) override;

protected:
    TablePlugin(std::wstring name, TableRules rules) : FramePlugin(std::move(name)), m_rules(rules) {}

    // Sets up the devices into empty tables through addDevice, under the table lock; returns
    // the status of KVP_Initialize when none could be set up.
    virtual int buildDevices() = 0;
    void addDevice(DeviceDescription description, std::shared_ptr<Transport> transport,
                   PropertyList properties);

    // A transfer on a connection of the named protocol: NullArgument for a bad handle,
    // InvalidProtocol for another protocol, NotConnected while the device is closed; the call
    // then runs outside the table lock with the connection's current properties.
    using TransferCall = std::function<void(Transport&, const PropertyList&)>;
    int transfer(int connection, std::wstring_view protocol, const TransferCall& call);

    template <class TransportType, class Call>
    int transferOn(int connection, std::wstring_view protocol, Call&& call)
    {
        return transfer(connection, protocol, [&](Transport& transport, const PropertyList& p) {
            call(static_cast<TransportType&>(transport), p);
        });
    }

private:
    struct DeviceState {
        std::shared_ptr<Transport> transport;
        int openCount = 0;
        PropertyList properties;
    };
    struct ConnectionEntry {
        int device;
        int protocol;
        PropertyList properties;
        bool inUse;
    };

    // Under the table lock: the entry of a handle inside the table, or null; usableEntry also
    // demands the in-use flag.
    ConnectionEntry* entryAt(int connection);
    ConnectionEntry* usableEntry(int connection);
    void clearTables();

    const TableRules m_rules;
    std::vector<DeviceState> m_states;       // parallel to devices()
    std::vector<ConnectionEntry> m_connections;
};

} // namespace kvp
