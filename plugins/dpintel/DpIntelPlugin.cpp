/*
 * Carries the AUX and I2C transfers of Intel graphics displays to a COM object, one fixed-size
 * request per piece. Initialization creates the object and keeps it in m_object, which enumeration
 * and transfers share; without it the device list stays empty and transfers fail with 1001.
 * Enumeration walks the system's display devices and stores the ids of attached DisplayPort
 * displays as targets. Memory and I2C pieces both end in transact, which fills the request,
 * retries deferred replies and turns the object's errors into plug-in statuses.
 */
#include "DpIntelPlugin.h"

#include <cstring>
#include <cwchar>
#include <thread>

namespace CKavrel {

namespace {

// The base class accepts indices 0 to 30 although the table ends at 29, so index 30 has no name
// and yet its bus type is still answered.
constexpr int highestDeviceIndex = 30;
// The device table's capacity.
constexpr size_t maximumDevices = 30;
constexpr int objectMissing = 1001;
constexpr int objectErrorBase = 0x10000;
constexpr long firstDisplayType = 7;

// Decides both which way transact copies the data and whether it calls GetDeviceData or
// SetDeviceData. A read operation missing from this list would be sent as a write.
bool readOperation(uint32_t operation)
{
    return operation == igfx::i2cReadLast || operation == igfx::i2cReadMore || operation == igfx::dpcdRead;
}

// A display device name as the object takes it.
class DeviceName {
public:
    explicit DeviceName(const wchar_t* text) : m_text(SysAllocString(text)) {}
    ~DeviceName() { SysFreeString(m_text); }
    DeviceName(const DeviceName&) = delete;
    DeviceName& operator=(const DeviceName&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

} // namespace

DpIntelPlugin::DpIntelPlugin() : AuxPlugin(L"AUXINTEL_PLUGIN", highestDeviceIndex) {}

const kvp::ErrorTexts& DpIntelPlugin::errorTexts() const
{
    // Built on the first call and kept, since callers get a reference. Codes from 65537 up are
    // objectErrorBase plus the object's error, so 65604 stands for error 68; gaps such as 65574
    // come out as "Unknown error code".
    static const kvp::ErrorTexts texts(kvp::CommonTexts::Port,
                                       {
                                           {objectMissing, L"NVAPI initialization error"},
                                           {1002, L"Nack reply"},
                                           {65537, L"IGFX_REGISTRATION_ERROR"},
                                           {65538, L"IGFX_INVALID_EVENTHANDLE"},
                                           {65539, L"IGFX_INVALID_EVENTMASK"},
                                           {65540, L"IGFX_CORRUPT_BUFFER"},
                                           {65541, L"IGFX_UNSUPPORTED_GUID"},
                                           {65542, L"IGFX_GETCONFIGURATION_ERROR"},
                                           {65543, L"IGFX_DEREGISTRATION_ERROR"},
                                           {65544, L"IGFX_INVALIDMONITOR_ID"},
                                           {65545, L"IGFX_INVALIDCONFIG_FLAG"},
                                           {65546, L"IGFX_SETCONFIGATION_ERROR"},
                                           {65573, L"IGFX_FAILURE"},
                                           {65585, L"IGFX_UNSUPPORTED_FEATURE"},
                                           {65589, L"IGFX_INVALID_BUS_TYPE"},
                                           {65590, L"IGFX_INVALID_OPERATION_TYPE"},
                                           {65591, L"IGFX_INVALID_BUS_DATA_SIZE"},
                                           {65592, L"IGFX_INVALID_BUS_ADDRESS"},
                                           {65593, L"IGFX_INVALID_BUS_DEVICE"},
                                           {65600, L"IGFX_INVALID_BUS_FLAGS"},
                                           {65603, L"IGFX_INVALID_AUX_DEVICE"},
                                           {65604, L"IGFX_INVALID_AUX_ADDRESS"},
                                           {65605, L"IGFX_INVALID_AUX_DATA_SIZE"},
                                           {65606, L"IGFX_AUX_DEFER"},
                                           {65607, L"IGFX_AUX_TIMEOUT"},
                                           {65608, L"IGFX_AUX_INCOMPLETE_WRITE"},
                                       },
                                       false);
    return texts;
}

int DpIntelPlugin::initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    if (!initializeArgumentsValid(interfaceNumber, name, nameCapacity))
        return kvp::NullArgument;
    {
        std::lock_guard<std::mutex> hold(tableLock());
        // The old object goes first, so a failed creation leaves m_object empty and later
        // transfers report objectMissing.
        m_object.reset();
        // The result does not matter: a thread already in an apartment stays in it.
        CoInitialize(nullptr);
        CLSID clsid;
        void* object = nullptr;
        if (FAILED(CLSIDFromProgID(igfx::progId, &clsid)) ||
            FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, igfx::iidExternal, &object)) || object == nullptr)
            return objectMissing;
        m_object.reset(static_cast<ICUIExternal*>(object));
    }
    // Checked after the object is made, so a call with too small a buffer still leaves the plug-in
    // holding it. The 15 characters of the name need 16 with the terminator.
    if (!nameFits(nameCapacity))
        return kvp::NotEnoughMemory;
    return reportIdentity(interfaceNumber, name, nameCapacity);
}

int DpIntelPlugin::finalize()
{
    dropConnections();
    std::lock_guard<std::mutex> hold(tableLock());
    m_object.reset();
    return kvp::Success;
}

int DpIntelPlugin::enumerate(std::vector<kvp::AuxDevice>& devices)
{
    if (!m_object)
        return kvp::Success;
    long index = 0;
    long displayType = firstDisplayType;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD adapter = 0; EnumDisplayDevicesW(nullptr, adapter, &device, 0); ++adapter) {
        addDisplays(device.DeviceName, index, displayType, devices);
        // Clearing the structure also clears cb, which EnumDisplayDevicesW needs set before every
        // call.
        device = {};
        device.cb = sizeof device;
    }
    return kvp::Success;
}

void DpIntelPlugin::addDisplays(const wchar_t* deviceName, long& index, long& displayType,
                                std::vector<kvp::AuxDevice>& devices)
{
    const DeviceName name(deviceName);
    long displayId = 0;
    long flags = 0;
    while (m_object->DescribeDisplay(name.get(), index, &displayId, &displayType, &flags) == S_OK) {
        // Advanced before the filters, so a skipped display is not asked for again in an endless
        // loop.
        ++index;
        if ((flags & igfx::displayAttached) == 0 || displayType != igfx::displayTypeDisplayPort)
            continue;
        if (devices.size() == maximumDevices)
            continue;
        wchar_t text[300];
        std::swprintf(text, sizeof text / sizeof text[0], L"AUX Intel %lx %ls", static_cast<unsigned long>(displayId),
                      deviceName);
        kvp::AuxDevice found;
        found.name = text;
        found.target.display = static_cast<int>(displayId);
        devices.push_back(std::move(found));
    }
    // The index that ended the loop is passed over too: after displays 0 and 1, the call for 2
    // fails and the next display device starts at 3.
    ++index;
}

int DpIntelPlugin::memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data, int count)
{
    return transact(target, write ? igfx::dpcdWrite : igfx::dpcdRead, address, data, count);
}

int DpIntelPlugin::i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count, bool last)
{
    // The Last operations end the I2C transaction, while the More forms keep it open for the next
    // piece. A 20-byte write goes out as 16 bytes with i2cWriteMore and 4 with i2cWriteLast.
    const uint32_t operation = write ? (last ? igfx::i2cWriteLast : igfx::i2cWriteMore)
                                     : (last ? igfx::i2cReadLast : igfx::i2cReadMore);
    return transact(connection.target, operation, connection.address, data, count);
}

int DpIntelPlugin::transact(const kvp::AuxTarget& target, uint32_t operation, uint32_t address, unsigned char* data,
                            int count)
{
    const bool read = readOperation(operation);
    if (!m_object)
        return objectMissing;
    for (int call = 1;; ++call) {
        // Rebuilt for each try because the object gets the request as a writable buffer. count
        // must not exceed the 16 bytes of request.data.
        igfx::AuxRequest request{};
        request.displayId = static_cast<uint32_t>(target.display);
        request.operation = operation;
        request.count = static_cast<uint32_t>(count);
        request.address = address;
        if (!read)
            std::memcpy(request.data, data, static_cast<size_t>(count));
        long error = 0;
        auto* bytes = reinterpret_cast<BYTE*>(&request);
        const HRESULT result = read ? m_object->GetDeviceData(igfx::auxRequestGuid, sizeof request, bytes, &error)
                                    : m_object->SetDeviceData(igfx::auxRequestGuid, sizeof request, bytes, &error);
        if (SUCCEEDED(result) && error == igfx::errorNone) {
            logRequest(request, !read, true);
            if (read)
                std::memcpy(data, request.data, static_cast<size_t>(count));
            return kvp::Success;
        }
        // Any error but a deferral ends the transfer at once, and a read then leaves the caller's
        // buffer untouched. A failed call that leaves error at 0 gives 65536.
        if (error != igfx::errorAuxDefer) {
            logRequest(request, !read, false);
            return objectErrorBase | static_cast<int>(error);
        }
        // The wait comes before the count is tested, so the last deferral is waited out as well.
        // Two deferrals still end in success on the third try; a third one gives DeferredTooOften.
        std::this_thread::sleep_for(std::chrono::milliseconds(DeferWaitMs));
        if (call == DeferRetries) {
            logRequest(request, !read, false);
            return DeferredTooOften;
        }
    }
}

void DpIntelPlugin::logRequest(const igfx::AuxRequest& request, bool write, bool succeeded) const
{
    const char* lineTemplate = write ? (succeeded ? "AuxIntelPlugin: succeed to write %1% bytes: "
                                                  : "AuxIntelPlugin: failed to write %1% bytes: ")
                                     : (succeeded ? "AuxIntelPlugin: succeed to read %1% bytes: "
                                                  : "AuxIntelPlugin: failed to read %1% bytes: ");
    constexpr int size = sizeof request;
    // A failed read logs the text alone; the other outcomes dump the whole 32-byte request. The
    // number in the text is that size too, not the count of data bytes.
    loggers().out(kvp::auxLogLine(lineTemplate, size, reinterpret_cast<const unsigned char*>(&request),
                                  write || succeeded ? size : 0));
}

} // namespace CKavrel

kvp::Plugin& kvp::thePlugin()
{
    static CKavrel::DpIntelPlugin plugin;
    return plugin;
}
