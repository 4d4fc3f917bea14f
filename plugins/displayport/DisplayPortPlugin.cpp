/*
 * Carries the frame's transfers over NVAPI. initialize() creates the library object, enumerate()
 * lists the displays that NVAPI reports as DisplayPort, and memoryPiece() and i2cPiece() translate
 * a piece into an operation code and address for transact(), which repeats deferred calls, maps
 * the outcome to a status and logs it. The library object is shared state under the table lock;
 * finalize() drops the connections but keeps the object for the next initialize().
 */
#include "DisplayPortPlugin.h"

#include "kvp/TextBuffer.h"

#include <cstring>
#include <thread>

namespace CKavrel {

namespace {

// An inclusive bound, while displayIndexes is a count: enumerate() lists at most 128 devices, at
// positions 0 to 127, which the frame's index check accepts.
constexpr int highestDeviceIndex = 128;
constexpr int displayIndexes = 128;
constexpr int timedOut = kvp::Timeout;
constexpr int nackReply = 1002;

// transact() passes NVAPI's failure statuses on unchanged; for these two ranges getErrorText()
// asks the library for the wording.
bool nvapiStatus(int status)
{
    return (status >= -153 && status <= -100) || (status >= -14 && status <= -1);
}

bool writeOperation(uint32_t operation)
{
    return operation == nvapi::dpcdWrite || operation == nvapi::i2cWriteLast || operation == nvapi::i2cWriteMore;
}

// Pieces with more to follow are not logged.
bool logged(uint32_t operation)
{
    // Relies on the numbering of the operations: those with more to follow must lie above
    // i2cReadLast.
    return operation <= nvapi::i2cReadLast;
}

std::wstring deviceName(uint32_t outputId, const std::string& displayName)
{
    // The longest head takes 11 characters, 8 hex digits, a space and the terminator, 21 of the
    // 32.
    char head[32];
    std::snprintf(head, sizeof head, "AUX NVIDIA %x ", outputId);
    const std::string name = head + displayName;
    return std::wstring(name.begin(), name.end());
}

} // namespace

DisplayPortPlugin::DisplayPortPlugin() : AuxPlugin(L"AUX_PLUGIN", highestDeviceIndex) {}

const kvp::ErrorTexts& DisplayPortPlugin::errorTexts() const
{
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Port,
                                       {
                                           {1001, L"NVAPI initialization error"},
                                           {nackReply, L"Nack reply"},
                                       },
                                       false);
    return texts;
}

int DisplayPortPlugin::getErrorText(int status, wchar_t* text, int capacity)
{
    if (text == nullptr || capacity <= 0)
        return kvp::NullArgument;
    if (nvapiStatus(status)) {
        // The lock guards m_nvapi against initialize(). Without a library object or a message,
        // control falls through to the frame's texts, with the lock released by then.
        std::lock_guard<std::mutex> hold(tableLock());
        if (m_nvapi) {
            const std::string message = m_nvapi->messageOf(status);
            if (!message.empty())
                return kvp::copyText(std::wstring(message.begin(), message.end()), text, capacity);
        }
    }
    return AuxPlugin::getErrorText(status, text, capacity);
}

int DisplayPortPlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        // Created once and reused by later calls. It also stays in place when the name buffer
        // proves too small below.
        if (!m_nvapi)
            m_nvapi = std::make_unique<NvapiLibrary>();
    }
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int DisplayPortPlugin::finalize()
{
    dropConnections();
    return kvp::Success;
}

int DisplayPortPlugin::enumerate(std::vector<kvp::AuxDevice>& devices)
{
    // Before initialize() the listing succeeds with no devices. The caller, getNumberOfDevices(),
    // already holds the table lock.
    if (!m_nvapi)
        return kvp::Success;
    for (int index = 0; index < displayIndexes; ++index) {
        nvapi::DisplayHandle handle = nullptr;
        // The first refused index ends the listing, while a display failing a later query is only
        // skipped. Device positions can therefore differ from display indexes: if display 0 is not
        // DisplayPort and display 1 is, device 0 is display 1.
        if (m_nvapi->enumDisplayHandle(index, &handle) != nvapi::ok)
            break;
        uint32_t outputId = 0;
        if (m_nvapi->outputId(handle, &outputId) != nvapi::ok)
            continue;
        nvapi::DisplayPortInfo info{};
        info.version = nvapi::infoVersion;
        if (m_nvapi->displayPortInfo(handle, outputId, &info) != nvapi::ok || (info.flags & nvapi::infoIsDisplayPort) == 0)
            continue;
        nvapi::ShortText name = {};
        // A display whose name cannot be read is still listed, under its output id alone.
        if (m_nvapi->displayName(handle, name) != nvapi::ok)
            name[0] = '\0';
        name[sizeof name - 1] = '\0';
        kvp::AuxDevice device;
        device.name = deviceName(outputId, name);
        device.target.handle = reinterpret_cast<intptr_t>(handle);
        device.target.display = static_cast<int>(outputId);
        devices.push_back(std::move(device));
    }
    return kvp::Success;
}

int DisplayPortPlugin::memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data,
                                   int count)
{
    return transact(target, write ? nvapi::dpcdWrite : nvapi::dpcdRead, address, data, count);
}

int DisplayPortPlugin::i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count,
                                bool last)
{
    const uint32_t operation = write ? (last ? nvapi::i2cWriteLast : nvapi::i2cWriteMore)
                                     : (last ? nvapi::i2cReadLast : nvapi::i2cReadMore);
    // The connection keeps the address in 8-bit form; the shift drops the read/write bit, so 0x60
    // goes out as 0x30.
    return transact(connection.target, operation, connection.address >> 1, data, count);
}

int DisplayPortPlugin::transact(const kvp::AuxTarget& target, uint32_t operation, uint32_t address, unsigned char* data,
                                int count)
{
    const auto handle = reinterpret_cast<nvapi::DisplayHandle>(target.handle);
    nvapi::AuxTransaction transaction{};
    // Only a deferral goes round again. The wait also comes before giving up, so three deferrals
    // take at least 30 ms before DeferredTooOften is returned.
    for (int call = 1;; ++call) {
        // Rebuilt for each attempt, so that nothing left in the structure by the previous call,
        // its reply code included, carries over.
        transaction = {};
        transaction.version = nvapi::auxVersion;
        transaction.outputId = static_cast<uint32_t>(target.display);
        transaction.operation = operation;
        transaction.address = address;
        // A piece of 16 bytes is sent as 15; a count of 0 would wrap to the highest uint32_t, so
        // pieces need at least one byte.
        transaction.countMinusOne = static_cast<uint32_t>(count - 1);
        if (writeOperation(operation))
            std::memcpy(transaction.data, data, static_cast<size_t>(count));
        const nvapi::Status status = m_nvapi->auxTransaction(handle, &transaction, sizeof transaction);
        if (status != nvapi::ok) {
            logTransaction(transaction, false);
            // The reply code is consulted even though the call failed, so a channel timeout is
            // reported as the frame's Timeout instead of the NVAPI status.
            return transaction.reply == nvapi::replyTimeout ? timedOut : status;
        }
        if (transaction.reply == nvapi::replyNack) {
            logTransaction(transaction, false);
            return nackReply;
        }
        if (transaction.reply != nvapi::replyDefer)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(DeferWaitMs));
        if (call == DeferRetries) {
            logTransaction(transaction, false);
            return DeferredTooOften;
        }
    }
    logTransaction(transaction, true);
    if (!writeOperation(operation))
        std::memcpy(data, transaction.data, static_cast<size_t>(count));
    return kvp::Success;
}

void DisplayPortPlugin::logTransaction(const nvapi::AuxTransaction& transaction, bool succeeded) const
{
    if (!logged(transaction.operation))
        return;
    const bool write = writeOperation(transaction.operation);
    const char* lineTemplate = write ? (succeeded ? "AuxNVIDIAPlugin: succeed to write %1% bytes: "
                                                  : "AuxNVIDIAPlugin: failed to write %1% bytes: ")
                                     : (succeeded ? "AuxNVIDIAPlugin: succeed to read %1% bytes: "
                                                  : "AuxNVIDIAPlugin: failed to read %1% bytes: ");
    const int count = static_cast<int>(transaction.countMinusOne) + 1;
    // A failed read logs its count without bytes, as no data was obtained; a failed write still
    // shows the bytes meant to be sent.
    loggers().out(kvp::auxLogLine(lineTemplate, count, transaction.data, write || succeeded ? count : 0));
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    // Constructed on the first call and shared by later ones; the library object is created only
    // in initialize().
    static CKavrel::DisplayPortPlugin plugin;
    return plugin;
}
