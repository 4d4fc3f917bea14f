/*
 * Answers the host's questions about devices, protocols and status texts, and holds the helpers
 * that subclasses use during initialisation. A table query keeps m_tableLock for the whole call,
 * because the text being copied lives inside the table. hasDevice and protocolAt take no lock
 * themselves: their callers already hold this non-recursive mutex, and locking it again would
 * deadlock.
 */
#include "kvp/FramePlugin.h"

#include "kvp/TextBuffer.h"

namespace kvp {

int FramePlugin::getErrorText(int status, wchar_t* text, int capacity)
{
    return errorTexts().copy(status, text, capacity);
}

int FramePlugin::getNumberOfDevices(int* count)
{
    if (count == nullptr)
        return NullArgument;
    std::lock_guard<std::mutex> hold(m_tableLock);
    *count = static_cast<int>(m_devices.size());
    return Success;
}

int FramePlugin::getDeviceName(int device, wchar_t* text, int capacity)
{
    std::lock_guard<std::mutex> hold(m_tableLock);
    if (!hasDevice(device))
        return NullArgument;
    // A null or short buffer is refused inside copyText, so only the index needs a check here.
    return copyText(m_devices[device].name, text, capacity);
}

int FramePlugin::getDeviceBusType(int device, wchar_t* text, int capacity)
{
    std::lock_guard<std::mutex> hold(m_tableLock);
    if (!hasDevice(device))
        return NullArgument;
    return copyText(m_devices[device].busType, text, capacity);
}

int FramePlugin::getNumberOfProtocols(int device, int* count)
{
    std::lock_guard<std::mutex> hold(m_tableLock);
    if (!hasDevice(device) || count == nullptr)
        return NullArgument;
    *count = static_cast<int>(m_devices[device].protocols.size());
    return Success;
}

int FramePlugin::getProtocolName(int device, int protocol, wchar_t* text, int capacity)
{
    std::lock_guard<std::mutex> hold(m_tableLock);
    const Protocol* found = protocolAt(device, protocol);
    if (found == nullptr)
        return NullArgument;
    return copyText(found->name, text, capacity);
}

int FramePlugin::getProtocolType(int device, int protocol, wchar_t* text, int capacity)
{
    std::lock_guard<std::mutex> hold(m_tableLock);
    const Protocol* found = protocolAt(device, protocol);
    if (found == nullptr)
        return NullArgument;
    return copyText(found->type, text, capacity);
}

bool FramePlugin::initializeArgumentsValid(const int* interfaceNumber, const wchar_t* name,
                                           int nameCapacity)
{
    return interfaceNumber != nullptr && name != nullptr && nameCapacity > 0;
}

// Takes no lock and writes nothing, so the room for the name can be tested before any table
// changes.
bool FramePlugin::nameFits(int nameCapacity) const
{
    return fits(m_name, nameCapacity);
}

// The number is written only after the name was copied, so a failure leaves both outputs
// untouched.
int FramePlugin::reportIdentity(int* interfaceNumber, wchar_t* name, int nameCapacity) const
{
    const int status = copyText(m_name, name, nameCapacity);
    if (status != Success)
        return status;
    *interfaceNumber = InterfaceNumber;
    return Success;
}

bool FramePlugin::hasDevice(int device) const
{
    return device >= 0 && static_cast<size_t>(device) < m_devices.size();
}

// The result points into the device table, so it may be used only while the lock is held and the
// table is unchanged. Null covers a bad device as well as a bad protocol index.
const Protocol* FramePlugin::protocolAt(int device, int protocol) const
{
    if (!hasDevice(device))
        return nullptr;
    const auto& protocols = m_devices[device].protocols;
    if (protocol < 0 || static_cast<size_t>(protocol) >= protocols.size())
        return nullptr;
    return &protocols[protocol];
}

} // namespace kvp
