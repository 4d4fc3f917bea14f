/*
 * Turns handle-based plug-in calls into calls on ConnectionImpl objects. A call on a connection
 * checks its arguments, fetches the connection from the table under the table lock, and works on
 * its own shared reference with that lock released, so a slow connect or transfer on one handle
 * does not hold up the others. Problems found here are returned as status codes, while socket and
 * address errors leave the connection as kvp::StatusError exceptions. Winsock is started by
 * initialize and cleaned up by finalize, which also empties the table.
 */
#include "EthernetPlugin.h"

#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"
#include "kvp/PropertyList.h"

namespace CKavrel {

namespace {

constexpr int SocketInitializationError = 1001;
constexpr int PortNotOpen = 1004;

// The values are the property indexes callers pass and also index propertyNames, so both lists
// must keep the same order, with PropertyCount last.
enum ConnectionProperty { Address, Port, PropertyCount };
constexpr const wchar_t* propertyNames[PropertyCount] = {L"address", L"port"};
constexpr int64_t highestPort = 65535;

bool validPropertyIndex(int index)
{
    return index >= 0 && index < PropertyCount;
}

} // namespace

EthernetPlugin::EthernetPlugin() : FramePlugin(L"TCP_PLUGIN")
{
    devices().push_back({L"Ethernet", kvp::bus_type::tcp, {{L"tcp", kvp::protocol_type::tcp, {}}}});
}

const kvp::ErrorTexts& EthernetPlugin::errorTexts() const
{
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Port,
                                       {
                                           {SocketInitializationError, L"Win socket initialization error"},
                                           {PortNotOpen, L"Port not open"},
                                       });
    return texts;
}

int EthernetPlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    std::lock_guard<std::mutex> hold(tableLock());
    // Winsock counts its startups, and each needs its own cleanup. The flag keeps repeated calls
    // at one, to match the single WSACleanup in finalize.
    if (!m_socketsStarted) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return SocketInitializationError;
        m_socketsStarted = true;
    }
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int EthernetPlugin::finalize()
{
    std::lock_guard<std::mutex> hold(tableLock());
    // A connection a transfer still holds closes its socket when that transfer ends.
    m_connections.clear();
    // Runs after the table is emptied, so sockets that no transfer holds are closed while Winsock
    // is still up. m_nextHandle stays as it is.
    if (m_socketsStarted) {
        WSACleanup();
        m_socketsStarted = false;
    }
    return kvp::Success;
}

std::shared_ptr<ConnectionImpl> EthernetPlugin::find(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const auto found = m_connections.find(connection);
    return found == m_connections.end() ? nullptr : found->second;
}

int EthernetPlugin::allocateConnection(int device, int protocol, int* connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || connection == nullptr)
        return kvp::NullArgument;
    if (protocolAt(device, protocol) == nullptr)
        return kvp::InvalidProtocol;
    // A handle is given out once: after 0 and 1, releasing 0 still makes the next one 2, so a
    // stale handle finds nothing rather than another caller's connection.
    m_connections[m_nextHandle] = std::make_shared<ConnectionImpl>();
    *connection = m_nextHandle++;
    return kvp::Success;
}

int EthernetPlugin::releaseConnection(int connection)
{
    // Taken out of the table first and disconnected after the table lock is gone: disconnect needs
    // the connection's own lock, which a connect under way may hold for seconds.
    std::shared_ptr<ConnectionImpl> released;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        const auto found = m_connections.find(connection);
        if (found == m_connections.end())
            return kvp::InvalidConnection;
        released = std::move(found->second);
        m_connections.erase(found);
    }
    released->disconnect();
    return kvp::Success;
}

int EthernetPlugin::connect(int connection)
{
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    found->connect();
    return kvp::Success;
}

int EthernetPlugin::disconnect(int connection)
{
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    found->disconnect();
    return kvp::Success;
}

int EthernetPlugin::getPropertyCount(int connection, int* count)
{
    if (count == nullptr)
        return kvp::NullArgument;
    if (!find(connection))
        return kvp::InvalidConnection;
    *count = PropertyCount;
    return kvp::Success;
}

int EthernetPlugin::getProperty(int connection, int index, wchar_t* name, int nameCapacity,
                                wchar_t* value, int valueCapacity)
{
    if (name == nullptr || value == nullptr || !validPropertyIndex(index))
        return kvp::NullArgument;
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    const std::wstring text = index == Address ? found->address() : std::to_wstring(found->port());
    return kvp::copyProperty({propertyNames[index], text}, name, nameCapacity, value, valueCapacity);
}

int EthernetPlugin::setProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr || value == nullptr || !validPropertyIndex(index))
        return kvp::NullArgument;
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    if (std::wstring_view(name) != propertyNames[index])
        return kvp::NullArgument;
    // A new endpoint counts from the next connect that opens a socket; an open connection keeps
    // its old peer until it is disconnected.
    if (index == Address) {
        found->setAddress(value);
        return kvp::Success;
    }
    try {
        const int64_t port = kvp::parseNumber(value);
        // Checked before the cast, which would wrap 70000 to port 4464.
        if (port < 0 || port > highestPort)
            return kvp::InvalidValue;
        found->setPort(static_cast<uint16_t>(port));
    } catch (const kvp::ConversionError&) {
        return kvp::InvalidValue;
    }
    return kvp::Success;
}

int EthernetPlugin::streamWrite(int connection, const unsigned char* data, int length, int timeoutMs)
{
    if (data == nullptr || length <= 0)
        return kvp::NullArgument;
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    found->write(data, length, timeoutMs);
    return kvp::Success;
}

int EthernetPlugin::streamRead(int connection, unsigned char* data, int length, int* received,
                               int timeoutMs)
{
    // Length 0 is accepted only together with time-out 0, as a look at the link; length 0 with
    // time-out 100 is refused as an argument error.
    const bool looking = length == 0 && timeoutMs == 0;
    if (data == nullptr || received == nullptr || (length <= 0 && !looking))
        return kvp::NullArgument;
    const auto found = find(connection);
    if (!found)
        return kvp::InvalidConnection;
    // The count is set before the look, since checkLink may throw.
    if (looking) {
        *received = 0;
        found->checkLink();
        return kvp::Success;
    }
    // On a time-out, `received` still tells how many bytes were already copied.
    return found->read(data, length, received, timeoutMs) ? kvp::Success : kvp::Timeout;
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    // Built on the first call and kept from then on, which lets the handle count run on across
    // finalize and initialize.
    static CKavrel::EthernetPlugin plugin;
    return plugin;
}
