/*
 * Serves DDC and I2C transfers to a USB bridge through numbered connections. A connection number
 * is an index into m_connections, whose entry holds the device, protocol, address and frequency;
 * it is handed out by allocateConnection, adjusted by setProperty and retired by
 * releaseConnection. Reads and writes go through transfer(), which checks the connection, finds
 * the bridge, selects the speed and runs a body that builds a command, sends it and takes the
 * answer. The table and the transfers share the lock from tableLock(). An EUSB thrown while a
 * command is built passes through transfer() to the caller.
 */
#include "usbbridge/UsbBridgePlugin.h"

#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"
#include "kvp/PropertyList.h"
#include "usbbridge/BridgeCommands.h"
#include "usbbridge/EUSB.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace CKavrel {

namespace {

// The enumerators index propertyNames, and PropertyCount is both the array's size and the bound in
// validProperty, so a new property goes before it. getProperty and setProperty treat a valid index
// other than AddressProperty as the frequency, so they would need a branch as well.
enum ConnectionProperty { AddressProperty, FrequencyProperty, PropertyCount };
constexpr const wchar_t* propertyNames[PropertyCount] = {L"I2CAddress", L"Frequency"};

// The bytes of one I2C read pass.
constexpr size_t readPassSize = 60;
// The smallest DDC receive buffer: room for the longest DDC/CI reply.
constexpr int ddcReplyCapacity = 62;

bool validProperty(int index)
{
    return index >= 0 && index < PropertyCount;
}

bool knownProtocol(int protocol)
{
    return protocol == 0 || protocol == 1;
}

// A reply that came whole, or ShortReply.
int replyStatus(bool complete)
{
    return complete ? static_cast<int>(kvp::Success) : static_cast<int>(ShortReply);
}

} // namespace

kvp::DeviceDescription UsbBridgePlugin::bridgeDevice(std::wstring name)
{
    return {std::move(name), kvp::bus_type::i2c,
            {{L"ddc", kvp::protocol_type::ddc, {}}, {L"i2c", kvp::protocol_type::i2c, {}}}};
}

std::vector<kvp::OwnText> UsbBridgePlugin::bridgeStatusTexts()
{
    return {
        {UsbReadFailed, L"Failed to perform usb read"},
        {UsbNack, L"Received NACK from the USB board"},
        {UsbWriteFailed, L"Failed to perform usb write"},
        {UsbOpenFailed, L"Failed to open usb port"},
        {PipeInfoFailed, L"Failed to get usb device pipe info"},
        {NoFreePipe, L"Failed to get a usb free pipe"},
        {InvalidPipeInfo, L"Invalid pipe info"},
        {SpeedQueryFailed, L"Failed to retrieve usb I2C speeds"},
        {InvalidSpeedIndex, L"Invalid USB I2C speed index"},
        {DriverInitializationError, L"USB driver initialization error"},
        {PortNotOpen, L"Port not open"},
    };
}

// Gives null for a negative number, one past the end and a released entry, so callers need a
// single test. The pointer leads into the vector's storage, which a push_back in
// allocateConnection may move, so it holds only while the lock is held.
UsbBridgePlugin::ConnectionEntry* UsbBridgePlugin::usableEntry(int connection)
{
    if (connection < 0 || static_cast<size_t>(connection) >= m_connections.size())
        return nullptr;
    ConnectionEntry& entry = m_connections[static_cast<size_t>(connection)];
    return entry.inUse ? &entry : nullptr;
}

// Appends an entry without looking for a released one, so a released number does not come to name
// a newer connection. The first entry gets number 0. The caller's variable is written only on
// success.
int UsbBridgePlugin::allocateConnection(int device, int protocol, int* connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || connection == nullptr)
        return kvp::NullArgument;
    if (!knownProtocol(protocol))
        return kvp::InvalidProtocol;
    ConnectionEntry entry;
    entry.protocol = protocol;
    entry.device = device;
    m_connections.push_back(entry);
    *connection = static_cast<int>(m_connections.size()) - 1;
    return kvp::Success;
}

// Marks the entry and leaves it in place, since erasing it would shift the numbers of the
// connections after it. The range is tested here and not through usableEntry, so releasing a
// number twice succeeds both times.
int UsbBridgePlugin::releaseConnection(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (connection < 0 || static_cast<size_t>(connection) >= m_connections.size())
        return kvp::NullArgument;
    m_connections[static_cast<size_t>(connection)].inUse = false;
    return kvp::Success;
}

int UsbBridgePlugin::getPropertyCount(int connection, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || count == nullptr || !knownProtocol(entry->protocol))
        return kvp::NullArgument;
    *count = PropertyCount;
    return kvp::Success;
}

int UsbBridgePlugin::getProperty(int connection, int index, wchar_t* name, int nameCapacity,
                                 wchar_t* value, int valueCapacity)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || !validProperty(index))
        return kvp::NullArgument;
    // Both properties are given as decimal text: an address of 0x6E reads back as 110.
    const std::wstring text = index == AddressProperty ? std::to_wstring(entry->address)
                                                       : std::to_wstring(entry->frequency);
    return kvp::copyProperty({propertyNames[index], text}, name, nameCapacity, value, valueCapacity);
}

// The name must be exactly the one at the index, case included. A refused value leaves the old one
// standing, because the entry is written only after the range check.
int UsbBridgePlugin::setProperty(int connection, int index, const wchar_t* name,
                                 const wchar_t* value)
{
    std::lock_guard<std::mutex> hold(tableLock());
    ConnectionEntry* entry = usableEntry(connection);
    if (entry == nullptr || name == nullptr || value == nullptr || !validProperty(index) ||
        std::wstring_view(name) != propertyNames[index])
        return kvp::NullArgument;
    // Parsed at 64 bits so that the ranges are tested before the narrowing casts: 256 is refused
    // as an address instead of turning into 0.
    int64_t number = 0;
    try {
        number = kvp::parseNumber(value);
    } catch (const kvp::ConversionError&) {
        return kvp::NullArgument;
    }
    if (index == AddressProperty) {
        if (number < 0 || number > 0xFF)
            return kvp::NullArgument;
        entry->address = static_cast<uint8_t>(number);
    } else {
        // Zero and negative frequencies are stored as well; the value reaches the bridge only when
        // transfer() passes it to selectSpeed.
        if (number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max())
            return kvp::NullArgument;
        entry->frequency = static_cast<int32_t>(number);
    }
    return kvp::Success;
}

// The transfers' common start, in its order, then the body under the plug-in-wide lock, so
// that the command and the reply of one transfer are never split by another.
template <class Body>
int UsbBridgePlugin::transfer(int connection, bool argumentsValid, int protocol, Body&& body)
{
    // Held until the body returns, so the entry stays where it is, and a property change or
    // release from another thread waits for the transfer to end.
    std::lock_guard<std::mutex> hold(tableLock());
    const ConnectionEntry* entry = usableEntry(connection);
    // The order of the tests decides the code when several things are wrong: a bad connection or
    // argument comes before a wrong protocol, and that before a missing or closed bridge.
    if (entry == nullptr || !argumentsValid)
        return kvp::NullArgument;
    if (entry->protocol != protocol)
        return kvp::InvalidProtocol;
    // The shared pointer keeps the bridge object alive until the body is done, even if its other
    // owners let go of it meanwhile.
    const std::shared_ptr<UsbBridge> bridge = bridgeAt(entry->device);
    if (!bridge)
        return kvp::NotInitialized;
    if (!bridge->isOpen())
        return kvp::NotConnected;
    // Done for each transfer, because connections to the same device carry their own frequencies
    // while one bridge serves them all.
    bridge->selectSpeed(entry->frequency);
    return body(*bridge, *entry);
}

// Does the work of i2cWrite and ddcSend, which differ only in the protocol the connection must
// have. No header or checksum is added, so a DDC message must arrive complete.
int UsbBridgePlugin::write(int connection, int protocol, const unsigned char* data, int length)
{
    return transfer(connection, data != nullptr && length > 0, protocol,
                    [&](UsbBridge& bridge, const ConnectionEntry& entry) {
                        UsbCommandBuffer buffer;
                        // Data too long for one command buffer throws here, before anything has
                        // been sent.
                        buildWrite(buffer, entry.address, data, static_cast<size_t>(length));
                        bridge.sendCommand(buffer);
                        // Takes the answer that belongs to this command; left unread, it would
                        // stand in front of the next command's reply.
                        bridge.readStatus();
                        return static_cast<int>(kvp::Success);
                    });
}

int UsbBridgePlugin::i2cWrite(int connection, const unsigned char* data, int length)
{
    return write(connection, I2c, data, length);
}

int UsbBridgePlugin::ddcSend(int connection, const unsigned char* message, int length)
{
    return write(connection, Ddc, message, length);
}

// Splits the read into passes of at most 60 bytes, each a command with its own start and stop: 150
// bytes go as 60, 60 and 30. A short pass ends the read with ShortReply, and the bytes of the
// earlier passes are then already in the caller's buffer.
int UsbBridgePlugin::i2cRead(int connection, unsigned char* data, int length)
{
    return transfer(connection, data != nullptr && length != 0, I2c,
                    [&](UsbBridge& bridge, const ConnectionEntry& entry) {
                        // A negative length reads nothing.
                        for (int done = 0; done < length;) {
                            const size_t count = std::min(readPassSize, static_cast<size_t>(length - done));
                            UsbCommandBuffer buffer;
                            buildRead(buffer, entry.address, count);
                            bridge.sendCommand(buffer);
                            if (readReply(bridge, count, data + done) != count)
                                return replyStatus(false);
                            done += static_cast<int>(count);
                        }
                        return static_cast<int>(kvp::Success);
                    });
}

// Both halves travel in one command with a second start between them, so no stop separates the
// write from the read. For the same reason the read is not cut into passes as in i2cRead.
int UsbBridgePlugin::i2cWriteThenRead(int connection, const unsigned char* writeData,
                                      int writeLength, unsigned char* readData, int readLength)
{
    const bool valid = writeData != nullptr && readData != nullptr && writeLength > 0 && readLength > 0;
    return transfer(connection, valid, I2c, [&](UsbBridge& bridge, const ConnectionEntry& entry) {
        UsbCommandBuffer buffer;
        buildWriteThenRead(buffer, entry.address, writeData, static_cast<size_t>(writeLength),
                           static_cast<size_t>(readLength));
        bridge.sendCommand(buffer);
        const size_t count = static_cast<size_t>(readLength);
        return replyStatus(readReply(bridge, count, readData) == count);
    });
}

int UsbBridgePlugin::ddcReceive(int connection, unsigned char* reply, int length, int* received)
{
    // Tested ahead of the connection, so a buffer under 62 bytes gives NullArgument whatever else
    // is wrong. The command itself names no reply length, so the buffer must have room for the
    // longest one.
    if (length < ddcReplyCapacity)
        return kvp::NullArgument;
    return transfer(connection, reply != nullptr && received != nullptr, Ddc,
                    [&](UsbBridge& bridge, const ConnectionEntry& entry) {
                        UsbCommandBuffer buffer;
                        buildDdcRead(buffer, entry.address);
                        bridge.sendCommand(buffer);
                        // The count is handed over before the reply is judged, so the caller sees
                        // how many bytes came even when the result is ShortReply.
                        const size_t count = readReply(bridge, static_cast<size_t>(length), reply);
                        *received = static_cast<int>(count);
                        return replyStatus(isDdcReply(reply, count));
                    });
}

} // namespace CKavrel
