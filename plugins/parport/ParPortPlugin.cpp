/*
 * Offers the parallel ports that answer as I2C devices and carries out transfers on them. Building
 * the device list probes each known address and keeps a resource for every port that opens. A
 * transfer call checks its buffers, then goes through transferOn, which is given the protocol it
 * needs and a callback; the callback converts the connection's properties and runs the operation
 * on the port.
 */
#include "ParPortPlugin.h"

#include "ConnectionSettings.h"
#include "ParallelI2CResource.h"
#include "ParallelStatus.h"
#include "kvp/Identifiers.h"

namespace CKavrel {

namespace {

struct PortAddress {
    uint16_t base;
    const wchar_t* deviceName;
};

// Probed in this order, so a device's index depends on which ports answer; clients can tell ports
// apart by name.
constexpr PortAddress portAddresses[] = {
    {0x378, L"parallel 0x378"},
    {0x278, L"parallel 0x278"},
    {0x3BC, L"parallel 0x3BC"},
    {0x2BC, L"parallel 0x2BC"},
};

// These names both register the protocols and select them in transferOn, so the two uses cannot
// drift apart.
constexpr const wchar_t* ddcProtocol = L"ddc";
constexpr const wchar_t* i2cProtocol = L"i2c";

// Both protocols start from the same default address and frequency, each with its own copy of the
// list.
std::vector<kvp::Protocol> portProtocols()
{
    return {
        {ddcProtocol, kvp::protocol_type::ddc, ConnectionSettings::defaultProperties()},
        {i2cProtocol, kvp::protocol_type::i2c, ConnectionSettings::defaultProperties()},
    };
}

// Null pointers and lengths of zero or less are refused alike, and the transfer methods report
// both as NullArgument.
bool validBuffer(const void* data, int length)
{
    return data != nullptr && length > 0;
}

} // namespace

ParPortPlugin::ParPortPlugin() : TablePlugin(L"PARALLEL_I2C_PLUGIN", kvp::TableRules{1}) {}

const kvp::ErrorTexts& ParPortPlugin::errorTexts() const
{
    // Built once, on the first call, so the returned reference stays valid between calls.
    static const kvp::ErrorTexts texts(
        kvp::CommonTexts::Table,
        {
            {NoAcknowledge, L"Did not receive I2C ACK. Check if the cable is connected."},
            {SdaLineStuck, L"Cannot change the SDA line. Check that the cable is properly connected."},
            {SclLineStuck, L"Cannot change the SCL line. Check that the cable is properly connected "
                           L"and that it supports clock stretching."},
            {ClockStretchTooLong, L"Clock stretch was too long."},
            {InvalidReadLength, L"Invalid number of bytes to read"},
            {PortAlreadyOpen, L"Cannot access the parallel port."},
            {PortNotConnected, L"Parallel resource is not connected."},
            {DriverInitializationError, L"Parallel driver initialization error"},
            {PortNotOpen, L"Port not open"},
        });
    return texts;
}

int ParPortPlugin::buildDevices()
{
    for (const PortAddress& port : portAddresses) {
        try {
            kvp::PropertyList properties = CableDescription::defaultProperties();
            auto resource = std::make_shared<ParallelI2CResource>(port.base);
            // Opening is the probe: if it throws, addDevice is never reached and the resource is
            // dropped. The port is closed again at once, so listing devices does not keep it
            // occupied.
            resource->open(properties);
            resource->close();
            addDevice({port.deviceName, kvp::bus_type::i2c, portProtocols()}, std::move(resource),
                      std::move(properties));
        } catch (...) {
            // A port that does not answer is not offered.
        }
    }
    // One answering port is enough for success; only an empty list is an error.
    if (devices().empty())
        return DriverInitializationError;
    return kvp::Success;
}

// Device and pointer are checked before the protocol, so a bad device gives NullArgument even when
// the protocol index is wrong too. A valid protocol reports zero properties.
int ParPortPlugin::getProtocolPropertyCount(int device, int protocol, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (!hasDevice(device) || count == nullptr)
        return kvp::NullArgument;
    if (protocolAt(device, protocol) == nullptr)
        return kvp::InvalidProtocol;
    *count = 0;
    return kvp::Success;
}

int ParPortPlugin::i2cWrite(int connection, const unsigned char* data, int length)
{
    if (!validBuffer(data, length))
        return kvp::NullArgument;
    return transferOn<ParallelI2CResource>(connection, i2cProtocol, [&](ParallelI2CResource& port, const kvp::PropertyList& p) {
        // Converted anew for each transfer, so a changed address or frequency applies from the
        // next one. A bad value throws before the port is touched.
        const ConnectionSettings settings = ConnectionSettings::fromProperties(p);
        port.i2cWrite(settings.address, data, length, settings.frequency);
    });
}

int ParPortPlugin::i2cRead(int connection, unsigned char* data, int length)
{
    if (!validBuffer(data, length))
        return kvp::NullArgument;
    return transferOn<ParallelI2CResource>(connection, i2cProtocol, [&](ParallelI2CResource& port, const kvp::PropertyList& p) {
        const ConnectionSettings settings = ConnectionSettings::fromProperties(p);
        port.i2cRead(settings.address, data, length, settings.frequency);
    });
}

int ParPortPlugin::i2cWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                                    unsigned char* readData, int readLength)
{
    // Both halves must hold at least one byte; a read without a preceding write goes through
    // i2cRead.
    if (!validBuffer(writeData, writeLength) || !validBuffer(readData, readLength))
        return kvp::NullArgument;
    return transferOn<ParallelI2CResource>(connection, i2cProtocol, [&](ParallelI2CResource& port, const kvp::PropertyList& p) {
        const ConnectionSettings settings = ConnectionSettings::fromProperties(p);
        port.i2cWriteThenRead(settings.address, writeData, writeLength, readData, readLength,
                              settings.frequency);
    });
}

int ParPortPlugin::ddcSend(int connection, const unsigned char* message, int length)
{
    if (!validBuffer(message, length))
        return kvp::NullArgument;
    // Needs a connection of the ddc protocol, unlike the three I2C calls above.
    return transferOn<ParallelI2CResource>(connection, ddcProtocol, [&](ParallelI2CResource& port, const kvp::PropertyList& p) {
        const ConnectionSettings settings = ConnectionSettings::fromProperties(p);
        port.ddcSend(settings.address, message, length, settings.frequency);
    });
}

int ParPortPlugin::ddcReceive(int connection, unsigned char* reply, int length, int* received)
{
    if (!validBuffer(reply, length) || received == nullptr)
        return kvp::NullArgument;
    // The received count is assigned only after the port call returns, so a transfer that throws
    // leaves the caller's value unchanged.
    return transferOn<ParallelI2CResource>(connection, ddcProtocol, [&](ParallelI2CResource& port, const kvp::PropertyList& p) {
        const ConnectionSettings settings = ConnectionSettings::fromProperties(p);
        *received = port.ddcReceive(settings.address, reply, length, settings.frequency);
    });
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    // Constructed on the first call and shared by all later ones; C++ makes that first
    // construction thread-safe.
    static CKavrel::ParPortPlugin plugin;
    return plugin;
}
