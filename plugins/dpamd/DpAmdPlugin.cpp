/*
 * Turns AMD display outputs into AUX devices and carries their memory and I2C traffic through ADL.
 * initialize() creates the AdlLibrary that the other methods use, and finalize() ends it.
 * enumerate() walks the adapters and lets addDisplays() append one device per suitable display,
 * storing the adapter and display indices that later address each transfer. Memory pieces go
 * through the native AUX call with retries, while I2C pieces become DDC block calls. ADL and AUX
 * failures are moved into separate status ranges, for which errorTexts() holds the texts.
 */
#include "DpAmdPlugin.h"

#include "AmdStatus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace CKavrel {

namespace {

// The highest device index the device-level exports take.
constexpr int highestDeviceIndex = 16;
// Slept by enumerated(), so listing the devices takes at least about a second.
constexpr auto enumerationPause = std::chrono::milliseconds(1000);

// Copies the bytes because a field inside a raw record need not be aligned for an int32_t; the
// caller must keep the offset inside the record.
int32_t read32(const unsigned char* record, int offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// A fixed-size field may be full and lack a terminator, so the search for the end stops at the
// field's size.
std::string textAt(const unsigned char* record, int offset, int size)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

std::wstring widened(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// ADL errors are negative and warnings positive, so they land on both sides of the base: -8
// becomes 2992 and 1 becomes 3001.
int adlStatus(int status)
{
    return amd_status::AdlBase + status;
}

bool displayPortConnector(int32_t connector)
{
    return connector == adl::connectorDisplayPort || connector == adl::connectorEmbeddedDisplayPort;
}

// The two hex digits combine adapter and display: adapter 1 with display 3 gives 13. Without a
// monitor name the colon is left out as well.
std::wstring deviceName(int adapter, int display, const std::string& adapterName, const std::string& monitor)
{
    char text[600];
    if (monitor.empty())
        std::snprintf(text, sizeof text, "AUX AMD %02x %s", adapter * 16 + display, adapterName.c_str());
    else
        std::snprintf(text, sizeof text, "AUX AMD %02x %s:%s", adapter * 16 + display, adapterName.c_str(),
                      monitor.c_str());
    return widened(text);
}

} // namespace

DpAmdPlugin::DpAmdPlugin() : AuxPlugin(L"AUXAMD_PLUGIN", highestDeviceIndex) {}

const kvp::ErrorTexts& DpAmdPlugin::errorTexts() const
{
    // Built on the first call and shared afterwards. The entries from 2988 to 3004 are AdlBase
    // plus an ADL status, those from 4000 on AuxBase plus an AUX status.
    static const kvp::ErrorTexts texts(
        kvp::CommonTexts::Port,
        {
            {1001, L"NVAPI initialization error"},
            {1002, L"Nack reply"},
            {amd_status::LibraryMissing, L"Failed to load ADL library."},
            {amd_status::InterfaceMissing, L"ADL insterface is missing."},
            {amd_status::AuxAccessMissing, L"ADL_Display_NativeAUXChannel_Access API is missing!"},
            {amd_status::DdcAccessMissing, L"ADL_Display_DDCBlockAccess_Get API is missing!"},
            {2988, L"Display Resource conflict."},
            {2989, L"Invalid Callback."},
            {2990, L"Call can't be made due to disabled adapter."},
            {2991, L"Null Pointer error."},
            {2992, L"Function not supported by the driver."},
            {2993, L"Invalid display index passed."},
            {2994, L"Invalid controller index passed."},
            {2995, L"Invalid ADL index passed."},
            {2996, L"One of the parameter size is invalid."},
            {2997, L"One of the parameter passed is invalid."},
            {2998, L"ADL not initialized."},
            {2999, L"Generic Error. Most likely one or more of the Escape calls to the driver failed!"},
            {3001, L"All OK, but with warning."},
            {3002, L"All OK, but need mode change."},
            {3003, L"All OK, but need restart."},
            {3004, L"All OK, but need to wait."},
            {4000, L"Aux access failed: status unknown."},
            {4002, L"Aux access failed: channel busy."},
            {4003, L"Aux access failed: time out."},
            {4004, L"Aux access failed: protocol error."},
            {4005, L"Aux access failed: nack back."},
            {4006, L"Aux access failed: incomplete read/write."},
            {4007, L"Aux operation failed."},
            {4008, L"Aux access failed: invalid operation."},
            {4009, L"Aux access failed: defer"},
        },
        false);
    return texts;
}

int DpAmdPlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        // The old library must be ended before the new one starts; assigning alone would construct
        // the new one first and end ADL after it. If the constructor throws, m_adl stays empty and
        // enumerate() answers NotInitialized.
        m_adl.reset();
        m_adl = std::make_unique<AdlLibrary>();
    }
    // Checked after the start, so ADL is running even when the name does not fit, and a failing
    // start is reported ahead of a short buffer.
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int DpAmdPlugin::finalize()
{
    dropConnections();
    // The device table and ADL go under one hold of the lock, so another holder never sees this
    // half done.
    std::lock_guard<std::mutex> hold(tableLock());
    devices().clear();
    m_adl.reset();
    return kvp::Success;
}

int DpAmdPlugin::enumerate(std::vector<kvp::AuxDevice>& devices)
{
    if (!m_adl)
        return amd_status::NotInitialized;
    int adapters = 0;
    if (const int status = m_adl->numberOfAdapters(&adapters))
        return adlStatus(status);
    // Numbers kept from the previous listing would make every display look like a repeat when the
    // list is refreshed.
    m_secondNumbers.clear();
    if (adapters <= 0)
        return kvp::Success;
    std::vector<unsigned char> records(static_cast<size_t>(adapters) * adl::adapterInfoSize, 0);
    if (const int status = m_adl->adapterInfo(records.data(), static_cast<int>(records.size())))
        return adlStatus(status);
    for (int i = 0; i < adapters; ++i) {
        const unsigned char* record = records.data() + static_cast<size_t>(i) * adl::adapterInfoSize;
        // The adapter index comes from the record and not from the loop counter, since ADL's
        // indices need not match the positions in its list.
        addDisplays(read32(record, adl::adapterIndexOffset), record, devices);
    }
    return kvp::Success;
}

void DpAmdPlugin::addDisplays(int adapter, const unsigned char* adapterRecord, std::vector<kvp::AuxDevice>& devices)
{
    int active = 0;
    // An adapter that is inactive or cannot be queried is left out without an error, so it does
    // not spoil the listing of the others.
    if (m_adl->active(adapter, &active) != adl::ok || active == 0)
        return;
    int count = 0;
    // Owns the buffer ADL allocates and frees it on each return below, including the early one.
    AdlMemory displays;
    if (m_adl->displayInfo(adapter, &count, &displays.bytes, 1) != adl::ok || count <= 0 || displays.bytes == nullptr)
        return;
    const std::string adapterName = textAt(adapterRecord, adl::adapterDisplayNameOffset, adl::adapterDisplayNameSize);
    for (int i = 0; i < count; ++i) {
        const auto* record = static_cast<const unsigned char*>(displays.bytes) + static_cast<size_t>(i) * adl::displayInfoSize;
        const bool mapped = (read32(record, adl::displayInfoValueOffset) & adl::displayMapped) != 0;
        // A record may describe a display of another adapter; it is taken only while that adapter
        // is being listed.
        if (!mapped || read32(record, adl::displayAdapterOffset) != adapter ||
            !displayPortConnector(read32(record, adl::displayConnectorOffset)))
            continue;
        const int second = read32(record, adl::displaySecondNumberOffset);
        // The numbers are kept across adapters within one listing, so an output reported by
        // several adapters appears once, under the first. Records filtered out above leave no
        // number and cannot hide a later usable one.
        if (std::find(m_secondNumbers.begin(), m_secondNumbers.end(), second) != m_secondNumbers.end())
            continue;
        m_secondNumbers.push_back(second);
        const int display = read32(record, adl::displayIndexOffset);
        kvp::AuxDevice device;
        device.name = deviceName(adapter, display, adapterName,
                                 textAt(record, adl::displayMonitorNameOffset, adl::displayMonitorNameSize));
        device.target.adapter = adapter;
        device.target.display = display;
        devices.push_back(std::move(device));
    }
}

void DpAmdPlugin::enumerated()
{
    std::this_thread::sleep_for(enumerationPause);
}

int DpAmdPlugin::memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data, int count)
{
    adl::AuxTransaction transaction{};
    // Repeats while the sink defers. The record is rebuilt for each attempt because the call
    // writes its reply into it. The wait comes before the count is checked, so the last deferral
    // also waits before DeferredTooOften is returned.
    for (int call = 1;; ++call) {
        transaction = {};
        transaction.size = sizeof transaction;
        transaction.command = write ? adl::auxWrite : adl::auxRead;
        transaction.address = static_cast<int32_t>(address);
        transaction.count = count;
        if (write)
            std::memcpy(transaction.data, data, static_cast<size_t>(count));
        // Failure has two levels: the ADL call itself, reported from AdlBase, and the AUX reply in
        // the record, reported from AuxBase below.
        if (const int status = m_adl->auxAccess(target.adapter, target.display, &transaction))
            return adlStatus(status);
        if (transaction.status != adl::auxDeferred)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(DeferWaitMs));
        if (call == DeferRetries)
            return DeferredTooOften;
    }
    if (transaction.status != adl::auxDone)
        return amd_status::AuxBase + transaction.status;
    // Copied only after a completed transaction, so a failed read leaves the caller's buffer as it
    // was.
    if (!write)
        std::memcpy(data, transaction.data, static_cast<size_t>(count));
    return kvp::Success;
}

// The flag for the last piece is not used, because every block is a complete I2C transfer with its
// own stop.
int DpAmdPlugin::i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count, bool)
{
    return write ? blockWrite(connection, data, count) : blockRead(connection, data, count);
}

int DpAmdPlugin::blockWrite(const kvp::AuxConnection& connection, const unsigned char* data, int count)
{
    // The address byte travels in front of the data, so a full piece of 131 bytes is sent, and
    // logged, as 132.
    std::vector<char> sent(static_cast<size_t>(count) + 1);
    sent[0] = static_cast<char>(connection.address);
    std::memcpy(sent.data() + 1, data, static_cast<size_t>(count));
    int none = 0;
    const int status = m_adl->ddcBlockAccess(connection.target.adapter, connection.target.display, 0, 0,
                                             static_cast<int>(sent.size()), sent.data(), &none, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sent.data());
    const int size = static_cast<int>(sent.size());
    loggers().out(kvp::auxLogLine(status == adl::ok ? "AuxAMDAPlugin: succeed to write %1% bytes: "
                                                    : "AuxAMDPlugin: failed to write %1% bytes: ",
                                  size, bytes, size));
    return status == adl::ok ? kvp::Success : adlStatus(status);
}

int DpAmdPlugin::blockRead(const kvp::AuxConnection& connection, unsigned char* data, int count)
{
    // The low bit marks a read: 0xA0 becomes 0xA1.
    char address = static_cast<char>(connection.address | 1);
    // Large enough because i2cPieceSize() limits a piece to DdcPiece bytes.
    char received[DdcPiece] = {};
    int size = count;
    const int status = m_adl->ddcBlockAccess(connection.target.adapter, connection.target.display, 0, 0, 1, &address,
                                             &size, received);
    const auto* bytes = reinterpret_cast<const unsigned char*>(received);
    if (status != adl::ok) {
        // Passing 0 bytes to print leaves the requested count in the line but no data after it.
        loggers().out(kvp::auxLogLine("AuxAMDPlugin: failed to read %1% bytes: ", count, bytes, 0));
        return adlStatus(status);
    }
    loggers().out(kvp::auxLogLine("AuxAMDAPlugin: succeed to read %1% bytes: ", count, bytes, count));
    std::memcpy(data, received, static_cast<size_t>(count));
    return kvp::Success;
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    // Constructed on the first call, and the same object is returned from then on.
    static CKavrel::DpAmdPlugin plugin;
    return plugin;
}
