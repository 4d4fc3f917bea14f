/*
 * Keeps the tables of outputs and connections behind the plug-in's calls and cuts I2C, DDC and
 * memory transfers into pieces that a derived plug-in carries. Listing the devices fills the
 * device table through enumerate(); allocating a connection copies the device's target into an
 * entry, and transfers then work from that entry alone. A transfer takes the table lock, resolves
 * and checks the connection, and calls i2cPiece() or memoryPiece() until the bytes are done or a
 * piece fails. The lock is a plain std::mutex held for the whole transfer, so these hooks and
 * enumerate() run under it and must not take it again.
 */
#include "kvp/AuxPlugin.h"

#include "kvp/Identifiers.h"
#include "kvp/Parsers.h"
#include "kvp/PropertyList.h"
#include "kvp/TextBuffer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kvp {

namespace {

// PropertyCount sizes propertyNames and bounds the index checks, so a new property goes before it,
// with its name at the same position in the array.
enum ConnectionProperty { AddressProperty, FrequencyProperty, PropertyCount };
constexpr const wchar_t* propertyNames[PropertyCount] = {L"I2CAddress", L"Frequency"};
constexpr int64_t highestAddress = 255;

const std::vector<Protocol>& auxProtocols()
{
    // The order must follow AuxProtocol: a connection stores its position in this list, and
    // busChecks() and getPropertyCount() compare that position with the enumerators.
    static const std::vector<Protocol> protocols = {
        {L"ddc", protocol_type::ddc, {}},
        {L"i2c", protocol_type::i2c, {}},
        {L"memory", protocol_type::memory, {}},
    };
    return protocols;
}

bool protocolIndexValid(int protocol)
{
    return protocol >= 0 && static_cast<size_t>(protocol) < auxProtocols().size();
}

// parseNumber, with its own failure for a missing text.
int64_t numberOf(const wchar_t* text)
{
    // Null and empty texts leave by exception, which setProperty() turns into NullArgument.
    if (text == nullptr || *text == L'\0')
        throw std::runtime_error("Failed to convert");
    return parseNumber(text);
}

// The DDC/CI length byte 0x80 | n gives a reply of n + 3 bytes.
constexpr int replyLengthBias = 125;
// The length byte comes second, so two bytes must be read before the size of the reply is known.
constexpr int replyHead = 2;

} // namespace

int AuxPlugin::getNumberOfDevices(int* count)
{
    if (count == nullptr)
        return NullArgument;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        // The table is rebuilt from nothing on each call; existing connections are unaffected
        // because they carry their own copy of the target.
        devices().clear();
        m_targets.clear();
        std::vector<AuxDevice> found;
        const int status = enumerate(found);
        // On failure both lists have been emptied, the caller's count is not written and
        // enumerated() does not run.
        if (status != Success)
            return status;
        for (AuxDevice& device : found) {
            devices().push_back({std::move(device.name), bus_type::displayPortAux, auxProtocols()});
            m_targets.push_back(device.target);
        }
        *count = static_cast<int>(devices().size());
    }
    // Called after the lock's scope has closed, so an override may use dropConnections(), which
    // takes the same mutex.
    enumerated();
    return Success;
}

int AuxPlugin::getDeviceName(int device, wchar_t* text, int capacity)
{
    if (!deviceIndexValid(device))
        return NullArgument;
    return FramePlugin::getDeviceName(device, text, capacity);
}

int AuxPlugin::getDeviceBusType(int device, wchar_t* text, int capacity)
{
    // Only the index bound is tested: the answer does not depend on the device, so none has to be
    // listed first.
    if (!deviceIndexValid(device))
        return NullArgument;
    return copyText(bus_type::displayPortAux, text, capacity);
}

int AuxPlugin::getNumberOfProtocols(int device, int* count)
{
    if (!deviceIndexValid(device) || count == nullptr)
        return NullArgument;
    *count = static_cast<int>(auxProtocols().size());
    return Success;
}

int AuxPlugin::getProtocolName(int device, int protocol, wchar_t* text, int capacity)
{
    if (!deviceIndexValid(device) || !protocolIndexValid(protocol))
        return NullArgument;
    return copyText(auxProtocols()[protocol].name, text, capacity);
}

int AuxPlugin::getProtocolType(int device, int protocol, wchar_t* text, int capacity)
{
    if (!deviceIndexValid(device) || !protocolIndexValid(protocol))
        return NullArgument;
    return copyText(auxProtocols()[protocol].type, text, capacity);
}

int AuxPlugin::allocateConnection(int device, int protocol, int* connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    // The index bound alone is not enough here, because m_targets is indexed below: the device
    // must have been listed.
    if (!deviceIndexValid(device) || !hasDevice(device) || connection == nullptr)
        return NullArgument;
    if (!protocolIndexValid(protocol))
        return InvalidProtocol;
    AuxConnection entry;
    entry.device = device;
    entry.protocol = protocol;
    entry.target = m_targets[device];
    // Entries are appended and a released one is not reused, so after handle 0 the next is 1, even
    // if 0 was released in between.
    m_connections.push_back(entry);
    *connection = static_cast<int>(m_connections.size()) - 1;
    return Success;
}

// The pointer holds only while the caller keeps the lock: a later allocation may move the entries,
// and dropConnections() destroys them.
AuxConnection* AuxPlugin::usable(int connection)
{
    if (connection < 0 || static_cast<size_t>(connection) >= m_connections.size())
        return nullptr;
    AuxConnection& entry = m_connections[connection];
    return entry.inUse ? &entry : nullptr;
}

int AuxPlugin::releaseConnection(int connection)
{
    std::lock_guard<std::mutex> hold(tableLock());
    if (connection < 0 || static_cast<size_t>(connection) >= m_connections.size())
        return NullArgument;
    // Marked rather than erased, since erasing would shift the positions that later handles stand
    // for. Releasing the same handle twice succeeds both times.
    m_connections[connection].inUse = false;
    return Success;
}

int AuxPlugin::connect(int connection)
{
    // Nothing to open: the graphics library reaches the output on every transfer.
    std::lock_guard<std::mutex> hold(tableLock());
    return usable(connection) != nullptr ? Success : NullArgument;
}

void AuxPlugin::dropConnections()
{
    std::lock_guard<std::mutex> hold(tableLock());
    m_connections.clear();
}

int AuxPlugin::getPropertyCount(int connection, int* count)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const AuxConnection* entry = usable(connection);
    if (entry == nullptr || count == nullptr)
        return NullArgument;
    *count = entry->protocol == AuxMemory ? 0 : PropertyCount;
    return Success;
}

int AuxPlugin::getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                           int valueCapacity)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const AuxConnection* entry = usable(connection);
    if (entry == nullptr || index < 0 || index >= PropertyCount)
        return NullArgument;
    // Both properties are given in decimal, so the default address 0x60 reads as "96".
    const int number = index == AddressProperty ? entry->address : entry->frequency;
    return copyProperty({propertyNames[index], std::to_wstring(number)}, name, nameCapacity, value, valueCapacity);
}

int AuxPlugin::setProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    // The name must be the one at the given index: index 0 with "Frequency" is refused.
    if (entry == nullptr || name == nullptr || value == nullptr || index < 0 || index >= PropertyCount ||
        std::wstring_view(name) != propertyNames[index])
        return NullArgument;
    try {
        const int64_t number = numberOf(value);
        if (index == FrequencyProperty) {
            entry->frequency = static_cast<int32_t>(number);
            return Success;
        }
        // Tested on the 64-bit number, before the narrowing to uint8_t would turn 256 into 0.
        if (number < 0 || number > highestAddress)
            return NullArgument;
        entry->address = static_cast<uint8_t>(number);
        return Success;
    } catch (const std::exception&) {
        return NullArgument;
    }
}

int AuxPlugin::busChecks(AuxConnection* connection, const void* data, int length, bool i2cAllowed) const
{
    // Callers pass the result of usable() unchecked and dereference it only after Success, so the
    // null test must stay first.
    if (connection == nullptr || data == nullptr || length <= 0)
        return NullArgument;
    // A ddc connection passes for both kinds of transfer, an i2c connection only where
    // `i2cAllowed` is true, and a memory connection for neither.
    const bool fits = connection->protocol == AuxDdc || (i2cAllowed && connection->protocol == AuxI2c);
    return fits ? Success : InvalidProtocol;
}

int AuxPlugin::writeI2c(const AuxConnection& connection, const unsigned char* data, int length)
{
    const int pieceSize = i2cPieceSize();
    // With a piece size of 16, 20 bytes go as 16 with `last` false and then 4 with `last` true.
    for (int offset = 0; offset < length; offset += pieceSize) {
        const int count = std::min(pieceSize, length - offset);
        // The hook takes a writable buffer, so it gets a copy and the caller's const data stays
        // untouched.
        std::vector<unsigned char> piece(data + offset, data + offset + count);
        const int status = i2cPiece(connection, true, piece.data(), count, offset + count == length);
        if (status != Success)
            return status;
    }
    return Success;
}

// Reads straight into `data`, so pieces before a failing one remain there. With `endsTransaction`
// false no piece is marked as last, which lets ddcReceive() go on reading in the same transaction.
int AuxPlugin::readI2c(const AuxConnection& connection, unsigned char* data, int length, bool endsTransaction)
{
    const int pieceSize = i2cPieceSize();
    for (int offset = 0; offset < length; offset += pieceSize) {
        const int count = std::min(pieceSize, length - offset);
        const int status = i2cPiece(connection, false, data + offset, count, endsTransaction && offset + count == length);
        if (status != Success)
            return status;
    }
    return Success;
}

int AuxPlugin::i2cWrite(int connection, const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    const int status = busChecks(entry, data, length, true);
    return status != Success ? status : writeI2c(*entry, data, length);
}

int AuxPlugin::i2cRead(int connection, unsigned char* data, int length)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    const int status = busChecks(entry, data, length, true);
    return status != Success ? status : readI2c(*entry, data, length);
}

int AuxPlugin::i2cWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                                unsigned char* readData, int readLength)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    int status = busChecks(entry, writeData, writeLength, true);
    // Both buffers are checked before anything is sent, so a bad read argument cannot leave the
    // write already done.
    if (status == Success)
        status = busChecks(entry, readData, readLength, true);
    if (status == Success)
        status = writeI2c(*entry, writeData, writeLength);
    // The write has ended its own transaction and the read is a second one; the lock held across
    // both keeps the plug-in's other transfers from coming between them.
    return status != Success ? status : readI2c(*entry, readData, readLength);
}

int AuxPlugin::ddcSend(int connection, const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    const int status = busChecks(entry, data, length, false);
    return status != Success ? status : writeI2c(*entry, data, length);
}

int AuxPlugin::ddcReceive(int connection, unsigned char* reply, int length, int* received)
{
    std::lock_guard<std::mutex> hold(tableLock());
    AuxConnection* entry = usable(connection);
    int status = received == nullptr ? NullArgument : busChecks(entry, reply, length, false);
    if (status != Success)
        return status;
    // The highest length byte, 255, gives 255 - 125 = 130 bytes, which fills this buffer exactly.
    unsigned char bytes[replyHead + 128] = {};
    status = readI2c(*entry, bytes, replyHead, false);
    if (status != Success)
        return status;
    // A length byte of 0x82 is 130, so the reply has 5 bytes: the two read here, two of data and
    // the checksum. 0x7D and below give 0 or less and end as EmptyReply.
    const int replyLength = bytes[1] - replyLengthBias;
    // The two bytes read are returned even when the length byte announces fewer.
    const int returned = std::max(replyLength, replyHead);
    if (replyLength >= 1 && length < returned)
        return NullArgument;
    if (replyLength < 1)
        return EmptyReply;
    if (replyLength > replyHead) {
        // Continues the transaction that the first read left open and ends it; for a length byte
        // of 0x82 this fetches 3 bytes.
        status = readI2c(*entry, bytes + replyHead, replyLength - replyHead);
        if (status != Success)
            return status;
    }
    // The caller's buffer is written only here, once the whole reply has arrived.
    std::copy(bytes, bytes + returned, reply);
    *received = returned;
    return Success;
}

int AuxPlugin::transferMemory(int connection, const unsigned char* source, unsigned char* destination,
                              unsigned address, int length)
{
    std::lock_guard<std::mutex> hold(tableLock());
    const AuxConnection* entry = usable(connection);
    const bool write = source != nullptr;
    if (entry == nullptr || (write ? source : destination) == nullptr || length <= 0 || address > HighestMemoryAddress)
        return NullArgument;
    // 40 bytes at 0x100 go as 16 at 0x100, 16 at 0x110 and 8 at 0x120. When a piece fails, the
    // earlier ones have already been written or copied out.
    for (int offset = 0; offset < length; offset += MemoryPiece) {
        const int count = std::min(MemoryPiece, length - offset);
        // The local copy lets one hook serve both directions: a const source is never handed out
        // as writable, and the destination receives only pieces that succeeded.
        unsigned char piece[MemoryPiece] = {};
        if (write)
            std::copy(source + offset, source + offset + count, piece);
        const int status = memoryPiece(entry->target, write, address + offset, piece, count);
        if (status != Success)
            return status;
        if (!write)
            std::copy(piece, piece + count, destination + offset);
    }
    return Success;
}

int AuxPlugin::memoryWrite(int connection, const unsigned char* data, unsigned address, int length)
{
    // Needed here because transferMemory() takes a null source as the request to read.
    if (data == nullptr)
        return NullArgument;
    return transferMemory(connection, data, nullptr, address, length);
}

int AuxPlugin::memoryRead(int connection, unsigned char* data, unsigned address, int length)
{
    // A null `data` is refused by transferMemory(), which then has neither a source nor a
    // destination.
    return transferMemory(connection, nullptr, data, address, length);
}

int AuxPlugin::setStdOutLogger(KVP_LoggerFunction logger, intptr_t)
{
    m_loggers.setStdOut(logger, 0);
    return Success;
}

int AuxPlugin::setStdErrLogger(KVP_LoggerFunction logger, intptr_t)
{
    m_loggers.setStdErr(logger, 0);
    return Success;
}

std::string auxLogLine(const char* lineTemplate, int count, const unsigned char* bytes, int byteCount)
{
    std::string line(lineTemplate);
    // Only the first "%1%" is filled, and a template without one is kept as it is. "read %1%
    // bytes: " with the count 2 and the bytes 0A FF gives "read 2 bytes: 0x0A 0xFF ".
    const size_t slot = line.find("%1%");
    if (slot != std::string::npos)
        line.replace(slot, 3, std::to_string(count));
    for (int i = 0; i < byteCount; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X ", bytes[i]);
        line += text;
    }
    return line;
}

} // namespace kvp
