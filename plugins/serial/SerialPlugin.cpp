/*
 * Keeps the table of serial devices and the connections to them, and carries out the transfers.
 * initialize fills devices() and m_states in step, so one index serves both; a connection stores
 * such an index with its own settings. The table lock guards these lists and each port has a lock
 * of its own; where both are held, the table lock is taken first. Transfers take what they need
 * under the table lock and release it before they touch the port, so slow I/O does not block the
 * table.
 */
#include "SerialPlugin.h"

#include "FTDISerialPort.h"
#include "PortDiscovery.h"
#include "SerialErrors.h"
#include "SerialPort.h"
#include "kvp/Identifiers.h"
#include "kvp/PropertyList.h"

#include <boost/format.hpp>

namespace CKavrel {

namespace {

// Handle 1 is m_connections[0], so 0 and negative numbers are invalid handles.
constexpr int firstHandle = 1;

kvp::DeviceDescription describe(const std::wstring& portName)
{
    return {portName, kvp::bus_type::serial, {{L"serial", kvp::protocol_type::serial, {}}}};
}

} // namespace

SerialPlugin::SerialPlugin() : FramePlugin(L"SERIAL_PLUGIN") {}

SerialPlugin::~SerialPlugin()
{
    // The ports must be closed while the loggers and the table lock still exist.
    closeAndDropDevices();
}

const kvp::ErrorTexts& SerialPlugin::errorTexts() const
{
    // Built on the first call and kept, so the returned reference stays valid; the plug-in's own
    // codes are added to the common table.
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Table,
                                       {
                                           {ReadError, L"Read error"},
                                           {WriteError, L"Write error"},
                                           {OperationCancelled, L"Current operation has been cancelled"},
                                           {ConnectFailed, L"Failed to connect to serial port"},
                                           {DisconnectFailed, L"Failed to disconnect from serial port"},
                                       });
    return texts;
}

void SerialPlugin::logError(const char* function, const std::exception& e) const
{
    m_loggers.err((boost::format("Error executing %1%: %2%") % function % e.what()).str());
}

int SerialPlugin::setStdOutLogger(KVP_LoggerFunction logger, intptr_t context)
{
    m_loggers.setStdOut(logger, context);
    return kvp::Success;
}

int SerialPlugin::setStdErrLogger(KVP_LoggerFunction logger, intptr_t context)
{
    m_loggers.setStdErr(logger, context);
    return kvp::Success;
}

int SerialPlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    m_loggers.out("Initializing serial communication");
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    // Runs only after the arguments have passed, so a refused call leaves the present devices
    // alone. It must stay outside the lock below, because closeAndDropDevices takes the same
    // non-recursive mutex. Without it, buildDevices would append to the old lists.
    finalize();
    {
        std::lock_guard<std::mutex> hold(tableLock());
        buildDevices();
    }
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

// The caller holds the table lock.
void SerialPlugin::buildDevices()
{
    std::set<std::wstring> comNames = comPortNames();
    const std::map<std::wstring, std::wstring> adapters = ftdiPorts(m_loggers);
    // An adapter can also answer as an ordinary COM port; removing its name lists it once, to be
    // opened through D2XX. With COM1, COM3 and COM5 found and COM3 an adapter, the device order is
    // COM1, COM5, COM3.
    for (const auto& [portName, serialNumber] : adapters)
        comNames.erase(portName);
    for (const std::wstring& portName : comNames) {
        // Both lists must grow together, since a device index is used in each. The 0 is the open
        // count.
        devices().push_back(describe(portName));
        m_states.push_back({std::make_shared<SerialPort>(portName, m_loggers), 0});
    }
    for (const auto& [portName, serialNumber] : adapters) {
        devices().push_back(describe(portName));
        m_states.push_back({std::make_shared<FTDISerialPort>(portName, serialNumber, m_loggers), 0});
    }
}

int SerialPlugin::finalize()
{
    closeAndDropDevices();
    return kvp::Success;
}

void SerialPlugin::closeAndDropDevices()
{
    // The states are moved out under the table lock and closed after its release, so a slow close
    // does not hold up calls that need only the table.
    std::vector<DeviceState> dropped;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        dropped.swap(m_states);
        devices().clear();
    }
    // Connections stay: their handles keep counting, and a device index that is gone fails them.
    for (DeviceState& state : dropped) {
        // Waits for a write in progress on this port to finish before closing it.
        std::lock_guard<std::mutex> hold(state.port->portLock());
        try {
            if (state.port->isOpen())
                state.port->close();
        } catch (const std::exception& e) {
            // Logged and not passed on, so the remaining ports still get closed.
            logError("KVP_Finalize", e);
        }
    }
}

int SerialPlugin::getNumberOfDevices(int* count)
{
    // A null pointer gives InvalidParameter here, whereas getPropertyCount answers NullArgument.
    if (count == nullptr)
        return kvp::InvalidParameter;
    return FramePlugin::getNumberOfDevices(count);
}

// Call it with the table lock held, and drop the pointer before releasing it: a later
// allocateConnection may move the entries. Null means a handle out of range, a released connection
// or a device index that no longer exists.
SerialPlugin::ConnectionEntry* SerialPlugin::usableEntry(int connection)
{
    // Widened first, because subtracting from the smallest int would overflow.
    const long long position = static_cast<long long>(connection) - firstHandle;
    if (position < 0 || position >= static_cast<long long>(m_connections.size()))
        return nullptr;
    ConnectionEntry& entry = m_connections[static_cast<size_t>(position)];
    return entry.inUse && hasDevice(entry.device) ? &entry : nullptr;
}

int SerialPlugin::allocateConnection(int device, int protocol, int* connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || protocolAt(device, protocol) == nullptr || connection == nullptr)
        return kvp::NullArgument;
    // Entries are only appended, so a released handle is not given out again. The new connection
    // starts with default settings and does not open the port.
    m_connections.push_back({SerialSettings{}, true, device});
    *connection = static_cast<int>(m_connections.size()) - 1 + firstHandle;
    return kvp::Success;
}

int SerialPlugin::releaseConnection(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const long long position = static_cast<long long>(connection) - firstHandle;
    if (position < 0 || position >= static_cast<long long>(m_connections.size()))
        return kvp::NullArgument;
    // The entry is marked, not erased, since erasing would shift the handles after it. The port's
    // open count is not lowered, so disconnect must come first; afterwards the handle is refused
    // there. usableEntry is not asked, so a connection whose device is gone can still be released.
    m_connections[static_cast<size_t>(position)].inUse = false;
    return kvp::Success;
}

// The shared frame of connect and disconnect: it finds the entry, runs the change with both the
// table lock and the port lock held, and returns the change's own status. An exception is logged
// under the given function name and becomes the given failure code.
template <class Change>
int SerialPlugin::changeDevice(int connection, const char* function, int failure, Change&& change)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return kvp::NullArgument;
    DeviceState& device = m_states[entry->device];
    try {
        // Taken inside the try block, so the port lock is already released when the handler logs.
        std::lock_guard<std::mutex> port(device.port->portLock());
        return change(*entry, device);
    } catch (const std::exception& e) {
        logError(function, e);
        return failure;
    }
}

int SerialPlugin::connect(int connection)
{
    return changeDevice(connection, "KVP_Connect", ConnectFailed, [](ConnectionEntry& entry, DeviceState& device) {
        // Only the connection that finds the port closed opens it and applies its settings; later
        // ones just raise the count. An open that throws skips the count.
        if (!device.port->isOpen()) {
            device.port->open();
            device.port->applySettings(entry.settings);
        }
        ++device.openCount;
        return kvp::Success;
    });
}

int SerialPlugin::disconnect(int connection)
{
    return changeDevice(connection, "KVP_Disconnect", DisconnectFailed, [](ConnectionEntry&, DeviceState& device) {
        if (!device.port->isOpen() || device.openCount <= 0)
            return kvp::NotConnected;
        // The port closes with the last user: after two connects the first disconnect takes the
        // count from 2 to 1, and the second takes it to 0 and closes.
        if (--device.openCount == 0)
            device.port->close();
        return kvp::Success;
    });
}

int SerialPlugin::getPropertyCount(int connection, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (usableEntry(connection) == nullptr || count == nullptr)
        return kvp::NullArgument;
    *count = serial_property::Count;
    return kvp::Success;
}

int SerialPlugin::getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                              int valueCapacity)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || name == nullptr || value == nullptr || serial_property::nameOf(index) == nullptr)
        return kvp::NullArgument;
    try {
        // The port name is passed separately because it belongs to the device, not to the
        // connection's settings.
        const std::wstring text =
            serial_property::textOf(entry->settings, index, m_states[entry->device].port->portName());
        return kvp::copyProperty({serial_property::nameOf(index), text}, name, nameCapacity, value, valueCapacity);
    } catch (const std::exception& e) {
        logError("KVP_GetProperty", e);
        return kvp::StringConversionError;
    }
}

int SerialPlugin::setProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || name == nullptr || value == nullptr || serial_property::nameOf(index) == nullptr ||
        !serial_property::settable(index))
        return kvp::NullArgument;
    try {
        // The index alone picks the property; the name is only checked for null.
        serial_property::assign(entry->settings, index, value);
        SerialPortBase& port = *m_states[entry->device].port;
        std::lock_guard<std::mutex> portHold(port.portLock());
        // A closed port is left alone: the stored settings reach it when this connection opens it
        // or makes a transfer.
        if (port.isOpen())
            port.applySettings(entry->settings);
    } catch (const std::exception& e) {
        logError("KVP_SetProperty", e);
        return kvp::StringConversionError;
    }
    return kvp::Success;
}

int SerialPlugin::getDevicePropertyCount(int device, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    // Devices have no properties of their own, so a valid index always gets the count 0; protocols
    // are handled the same way below.
    if (!hasDevice(device) || count == nullptr)
        return kvp::NullArgument;
    *count = 0;
    return kvp::Success;
}

int SerialPlugin::getProtocolPropertyCount(int device, int protocol, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (protocolAt(device, protocol) == nullptr || count == nullptr)
        return kvp::NullArgument;
    *count = 0;
    return kvp::Success;
}

// Hands out the port's shared pointer and a copy of the settings, so a transfer can go on without
// the table lock even if finalize drops the device meanwhile. An empty port means that the
// connection is not usable.
SerialPlugin::Transfer SerialPlugin::transferFor(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr)
        return {};
    return {m_states[entry->device].port, entry->settings};
}

int SerialPlugin::streamWrite(int connection, const unsigned char* data, int length, int)
{
    if (data == nullptr || length <= 0)
        return kvp::NullArgument;
    const Transfer transfer = transferFor(connection);
    if (!transfer.port)
        return kvp::NullArgument;
    try {
        m_loggers.out((boost::format("KVP_StreamWrite: attempting to write %1% bytes") % length).str());
        // Held from the check to the end of the send, so the port cannot be closed or given other
        // settings by another call in between.
        std::lock_guard<std::mutex> hold(transfer.port->portLock());
        if (!transfer.port->isOpen())
            return kvp::NotConnected;
        // Connections to one port may differ in their settings, so each transfer first applies its
        // own.
        transfer.port->applySettings(transfer.settings);
        transfer.port->write(data, static_cast<size_t>(length));
        m_loggers.out("KVP_StreamWrite: write succeeded");
    } catch (const std::exception& e) {
        logError("KVP_StreamWrite", e);
        return WriteError;
    }
    return kvp::Success;
}

int SerialPlugin::streamRead(int connection, unsigned char* data, int length, int* received, int timeoutMs)
{
    // Length 0 with timeout 0 asks for the port's condition instead of data. Any other length
    // below 1 is refused, and both pointers are needed even for a look.
    const bool looking = length == 0 && timeoutMs == 0;
    if (data == nullptr || received == nullptr || (length <= 0 && !looking))
        return kvp::NullArgument;
    const Transfer transfer = transferFor(connection);
    if (!transfer.port)
        return kvp::NullArgument;
    if (looking)
        return lookAt(*transfer.port, received);
    try {
        m_loggers.out(
            (boost::format("KVP_StreamRead: attempting to read %1% bytes timeout %2%") % length % timeoutMs).str());
        {
            // Covers only the check and the settings. Held during the read, it would keep writes
            // and a close waiting for as long as the read waits.
            std::lock_guard<std::mutex> hold(transfer.port->portLock());
            if (!transfer.port->isOpen())
                return kvp::NotConnected;
            transfer.port->applySettings(transfer.settings);
        }
        // The read waits on the buffer, not on the port lock.
        transfer.port->read(data, static_cast<size_t>(length), timeoutMs);
        *received = length;
        m_loggers.out("KVP_StreamRead: read succeeded");
    } catch (const SerialTimeout& e) {
        // The two specific types must be caught before std::exception, which would otherwise take
        // them as well. On each of these failures *received keeps the caller's value, as it is set
        // only after a complete read.
        logError("KVP_StreamRead", e);
        return kvp::Timeout;
    } catch (const SerialClosed& e) {
        logError("KVP_StreamRead", e);
        return kvp::NotConnected;
    } catch (const std::exception& e) {
        // A failed device or reader is not a time-out: callers that repeat time-outs must not
        // repeat it.
        logError("KVP_StreamRead", e);
        return ReadError;
    }
    return kvp::Success;
}

int SerialPlugin::lookAt(SerialPortBase& port, int* received)
{
    *received = 0;
    // A write holds the lock for as long as it sends: the look does not wait for it.
    std::unique_lock<std::mutex> hold(port.portLock(), std::try_to_lock);
    // Someone else is using the port, so its condition is not examined and the look reports
    // success with 0 bytes.
    if (!hold.owns_lock())
        return kvp::Success;
    if (!port.isOpen())
        return kvp::NotConnected;
    // A vanished device is reported as a system error code, which sets it apart from a port that
    // is merely closed.
    return port.deviceGone() ? kvp::SystemErrorBase + ERROR_DEVICE_NOT_CONNECTED : kvp::Success;
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    // Created on the first call; its destructor closes any ports still open.
    static CKavrel::SerialPlugin plugin;
    return plugin;
}
