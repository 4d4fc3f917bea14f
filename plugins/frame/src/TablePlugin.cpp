/*
 * Implements the plug-in calls on three tables: device descriptions, the device states parallel to
 * them, and connections that refer to a device and protocol by index. Initialize fills the device
 * tables through buildDevices, allocateConnection appends entries, and connect and disconnect
 * drive the device's transport through its open count. The table lock covers the work on these
 * tables; transfer alone copies what it needs and calls the transport after releasing the lock.
 */
#include "kvp/TablePlugin.h"

namespace kvp {

int TablePlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return NullArgument;
    // Tested before the tables are cleared, so a call refused for lack of room leaves existing
    // devices and connections as they were.
    if (!nameFits(nameCapacity))
        return NotEnoughMemory;
    std::lock_guard<std::mutex> hold(tableLock());
    // A second Initialize starts from empty tables.
    clearTables();
    const int status = buildDevices();
    if (status != Success)
        return status;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int TablePlugin::finalize()
{
    std::lock_guard<std::mutex> hold(tableLock());
    clearTables();
    return Success;
}

// The caller holds the table lock. Dropping the states releases the tables' references to the
// transports, while a running transfer keeps its own. Under finalizeKeepsConnections the
// connections survive a new Initialize as well as Finalize, and new handles count on from the old
// ones.
void TablePlugin::clearTables()
{
    devices().clear();
    m_states.clear();
    if (!m_rules.finalizeKeepsConnections)
        m_connections.clear();
}

// Appends to both vectors together, which keeps one index valid for a device's description and its
// state.
void TablePlugin::addDevice(DeviceDescription description, std::shared_ptr<Transport> transport,
                            PropertyList properties)
{
    devices().push_back(std::move(description));
    m_states.push_back({std::move(transport), 0, std::move(properties)});
}

int TablePlugin::allocateConnection(int device, int protocol, int* connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || connection == nullptr)
        return NullArgument;
    const Protocol* found = protocolAt(device, protocol);
    if (found == nullptr)
        return m_rules.unknownProtocolStatus;
    // The connection gets its own list from the protocol's defaults, so setProperty on it does not
    // change those of later connections.
    m_connections.push_back({device, protocol, found->connectionDefaults, true});
    *connection = static_cast<int>(m_connections.size()) - 1 + m_rules.firstHandle;
    return Success;
}

// Only clears the flag. The entry stays in place, because erasing it would shift the position, and
// so the handle, of the connections after it.
int TablePlugin::releaseConnection(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    // entryAt rather than usableEntry, so releasing a handle a second time still succeeds.
    ConnectionEntry* entry = entryAt(connection);
    if (entry == nullptr)
        return NullArgument;
    entry->inUse = false;
    return Success;
}

int TablePlugin::connect(int connection)
{
    // The table lock stays held while the device opens, so two first connects cannot both
    // try to open it.
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return NullArgument;
    DeviceState& device = m_states[entry->device];
    // An open device is not opened again; the connect is only counted. If open throws, the
    // increment below is skipped and the count stays as it was.
    if (!device.transport->isOpen())
        device.transport->open(device.properties);
    ++device.openCount;
    return Success;
}

int TablePlugin::disconnect(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return NullArgument;
    // The count belongs to the device, not the connection: two connects through one handle need
    // two disconnects.
    DeviceState& device = m_states[entry->device];
    // A disconnect without a connect leaves the count at 0 rather than below it, so the next
    // connect still opens the device.
    if (device.openCount > 0)
        --device.openCount;
    // The isOpen test matters when nothing was connected: the count is then 0 although there is
    // nothing to close.
    if (device.openCount == 0 && device.transport->isOpen())
        device.transport->close();
    return Success;
}

int TablePlugin::getPropertyCount(int connection, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || count == nullptr)
        return NullArgument;
    *count = static_cast<int>(entry->properties.size());
    return Success;
}

int TablePlugin::getProperty(int connection, int index, wchar_t* name, int nameCapacity,
                             wchar_t* value, int valueCapacity)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || !hasIndex(entry->properties, index))
        return NullArgument;
    return copyProperty(entry->properties[index], name, nameCapacity, value, valueCapacity);
}

int TablePlugin::setProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    // The name must not be null but is not compared with the stored one; the index alone picks the
    // property.
    if (entry == nullptr || name == nullptr || value == nullptr ||
        !hasIndex(entry->properties, index))
        return NullArgument;
    // Stored as text; a transfer converts it when it uses it.
    entry->properties[index].value = value;
    return Success;
}

int TablePlugin::getDevicePropertyCount(int device, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || count == nullptr)
        return NullArgument;
    *count = static_cast<int>(m_states[device].properties.size());
    return Success;
}

int TablePlugin::getDeviceProperty(int device, int index, wchar_t* name, int nameCapacity,
                                   wchar_t* value, int valueCapacity)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || !hasIndex(m_states[device].properties, index))
        return NullArgument;
    return copyProperty(m_states[device].properties[index], name, nameCapacity, value,
                        valueCapacity);
}

int TablePlugin::setDeviceProperty(int device, int index, const wchar_t* value)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || value == nullptr || !hasIndex(m_states[device].properties, index))
        return NullArgument;
    // Takes effect at the device's next open.
    m_states[device].properties[index].value = value;
    return Success;
}

int TablePlugin::transfer(int connection, std::wstring_view protocol, const TransferCall& call)
{
    // These copies outlive the lock: the shared reference keeps the transport alive if the tables
    // are cleared during the call, and a setProperty meanwhile affects only later transfers.
    std::shared_ptr<Transport> transport;
    PropertyList properties;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        ConnectionEntry* entry = usableEntry(connection);
        if (entry == nullptr)
            return NullArgument;
        if (protocolAt(entry->device, entry->protocol)->name != protocol)
            return InvalidProtocol;
        transport = m_states[entry->device].transport;
        properties = entry->properties;
    }
    // Asked last, so a wrong protocol on a closed device reports InvalidProtocol, not
    // NotConnected. It is the device's state that counts, so a connect through another connection
    // is enough.
    if (!transport->isOpen())
        return NotConnected;
    call(*transport, properties);
    return Success;
}

// The pointer goes stale when m_connections grows or is cleared, so it must not be kept past the
// lock.
TablePlugin::ConnectionEntry* TablePlugin::entryAt(int connection)
{
    // Widened first, since INT_MIN minus a first handle of 1 would overflow an int. With that
    // first handle, 1 is position 0 and 0 is position -1, which is refused.
    const long long position = static_cast<long long>(connection) - m_rules.firstHandle;
    if (position < 0 || position >= static_cast<long long>(m_connections.size()))
        return nullptr;
    return &m_connections[static_cast<size_t>(position)];
}

TablePlugin::ConnectionEntry* TablePlugin::usableEntry(int connection)
{
    // An entry kept across finalisation may name a device that is gone.
    ConnectionEntry* entry = entryAt(connection);
    return entry != nullptr && entry->inUse && hasDevice(entry->device) ? entry : nullptr;
}

} // namespace kvp
