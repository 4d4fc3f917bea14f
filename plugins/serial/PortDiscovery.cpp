/*
 * Finds serial ports in two ways. comPortNames tries each COM name in turn, while ftdiPorts joins
 * two sources: the serial numbers D2XX reads from the attached adapters, and the registry keys
 * that carry a serial number and lead to a port name. A registry key or instance that cannot be
 * read is logged and skipped, so the others still count. Exceptions stop at ftdiPorts, which then
 * returns an empty map.
 */
#include "PortDiscovery.h"

#include "SerialErrors.h"
#include "TextConversion.h"
#include "ftd2xx.h"

#include <boost/format.hpp>

#include <windows.h>

#include <vector>

namespace CKavrel {

namespace {

constexpr int highestComPort = 255;
constexpr DWORD commConfigSize = 52;
constexpr const wchar_t* ftdiBusKey = L"System\\CurrentControlSet\\Enum\\FTDIBUS";
constexpr std::wstring_view ftdiKeyPrefix = L"VID_0403+PID_6001+";
constexpr DWORD longestKeyName = 255;
constexpr size_t serialNumberCapacity = 64;
constexpr size_t descriptionCapacity = 64;

// The owned registry key; a failed open is reported to the caller.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    // A copy would close the same key a second time in its destructor.
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Call it once per object: another open would overwrite m_key without closing the key it
    // holds.
    bool open(HKEY parent, const std::wstring& path)
    {
        return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

    // The number of subkeys, or -1.
    long subkeyCount() const
    {
        DWORD count = 0;
        if (RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            return -1;
        return static_cast<long>(count);
    }
    bool subkeyName(DWORD index, std::wstring& name) const
    {
        wchar_t buffer[longestKeyName + 1];
        // Goes in as the capacity including the terminating null and comes back as the length
        // without it, which is why the name is assigned by length.
        DWORD length = longestKeyName + 1;
        if (RegEnumKeyExW(m_key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        name.assign(buffer, length);
        return true;
    }
    // A string value: its size first, then the data.
    bool stringValue(const wchar_t* name, std::wstring& value) const
    {
        DWORD type = 0;
        DWORD size = 0;
        // Without a data buffer the call only reports the type and the size in bytes.
        if (RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return false;
        // The extra zero element ends the text even if the stored value has no terminating null.
        // "COM5" stored with its null is 10 bytes, which gives 10 / 2 + 1 = 6 elements.
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            return false;
        value = data.data();
        return true;
    }

private:
    HKEY m_key = nullptr;
};

template <class... Values>
std::string line(const char* format, const Values&... values)
{
    // The fold feeds the values in from left to right, as text % a % b. Boost.Format throws when
    // their number does not match the placeholders.
    boost::format text(format);
    (text % ... % values);
    return text.str();
}

// The serial numbers of the adapters attached now, read from their EEPROMs.
std::set<std::wstring> attachedSerialNumbers(const kvp::Loggers& loggers)
{
    loggers.out("checking the number of ftdi devices");
    DWORD count = 0;
    // Without a count there is nothing to match the registry against, so this throws and ftdiPorts
    // ends with an empty map.
    if (FT_CreateDeviceInfoList(&count) != FT_OK)
        throw SerialError("cannot count the FTDI devices");
    loggers.out(line("FTDI: found %1% signatures", count));
    std::set<std::wstring> serialNumbers;
    for (DWORD index = 0; index < count; ++index) {
        loggers.out(line("Checking status for device index %1% ", index));
        FT_HANDLE handle = nullptr;
        const FT_STATUS opened = FT_Open(static_cast<int>(index), &handle);
        loggers.out(line("The status for device index %1% after opening the device is: %2%", index, opened));
        char manufacturer[descriptionCapacity] = {};
        char manufacturerId[descriptionCapacity] = {};
        char description[descriptionCapacity] = {};
        char serialNumber[serialNumberCapacity] = {};
        FT_PROGRAM_DATA data{};
        // D2XX checks the two signatures and the version to learn the structure's layout, so they
        // must be set before FT_EE_Read. The library writes the texts through the four pointers,
        // into the local arrays above.
        data.Signature1 = 0x00000000;
        data.Signature2 = 0xFFFFFFFF;
        data.Version = 2;
        data.Manufacturer = manufacturer;
        data.ManufacturerId = manufacturerId;
        data.Description = description;
        data.SerialNumber = serialNumber;
        const FT_STATUS read = FT_EE_Read(handle, &data);
        loggers.out(line("The status for device index %1% after FT_EE_Read is: %2%", index, read));
        // Makes sure the text ends within the array before it is logged and converted.
        serialNumber[serialNumberCapacity - 1] = '\0';
        loggers.out(line("Found serial number %1% ", serialNumber));
        serialNumbers.insert(fromUtf8(serialNumber));
        // The handle has to be given back here, because FTDISerialPort later opens the same
        // adapter by its serial number.
        FT_Close(handle);
    }
    return serialNumbers;
}

// The port names of one attached adapter's registry instances.
void readAdapterPorts(const RegistryKey& bus, const std::wstring& keyName, const std::wstring& serialNumber,
                      std::map<std::wstring, std::wstring>& ports, const kvp::Loggers& loggers)
{
    RegistryKey adapter;
    if (!adapter.open(bus.get(), keyName)) {
        loggers.err("Failed to read the FTDI key name base node from registry");
        return;
    }
    const long instances = adapter.subkeyCount();
    if (instances < 0) {
        loggers.err("Failed to read the FTDI serial key device number from registry");
        return;
    }
    loggers.out(line("Retrieved FTDI serial key device number: %1%", instances));
    for (long index = 0; index < instances; ++index) {
        std::wstring instance;
        // Declared inside the loop so that each instance starts with an unopened key, closed again
        // at the end of its pass.
        RegistryKey parameters;
        // The name must be fetched first, since the path to open is built from it; a failure of
        // either one skips only this instance.
        if (!adapter.subkeyName(static_cast<DWORD>(index), instance) ||
            !parameters.open(adapter.get(), instance + L"\\Device Parameters")) {
            loggers.err(line("Failed to retrieve device params for index: %1%", index));
            continue;
        }
        std::wstring portName;
        if (!parameters.stringValue(L"PortName", portName)) {
            loggers.err(line("Failed to retrieve device port name for index: %1%", index));
            continue;
        }
        // If two instances name the same port, the one read last wins.
        ports[portName] = serialNumber;
        loggers.out(line("Found ftdi port : %1%", toUtf8(portName)));
    }
}

std::map<std::wstring, std::wstring> readFtdiPorts(const kvp::Loggers& loggers)
{
    // Comes first so that the registry keys can be filtered by it; if it throws, the registry is
    // not read at all.
    const std::set<std::wstring> attached = attachedSerialNumbers(loggers);
    std::map<std::wstring, std::wstring> ports;
    loggers.out("Reading the registry for FTDI signatures");
    RegistryKey bus;
    if (!bus.open(HKEY_LOCAL_MACHINE, ftdiBusKey)) {
        loggers.err("FTDI: failed to open the ftdi base registry key");
        return ports;
    }
    const long keys = bus.subkeyCount();
    if (keys < 0) {
        loggers.err("FTDI: failed to query info ftdi key");
        return ports;
    }
    for (long index = 0; index < keys; ++index) {
        std::wstring keyName;
        if (!bus.subkeyName(static_cast<DWORD>(index), keyName)) {
            loggers.err("Failed to retrieve the key name from registry");
            continue;
        }
        loggers.out(line("Found key name: %1%", toUtf8(keyName)));
        // The name must be longer than the prefix, or the length computed for the serial number
        // below would wrap around. The prefix has 18 characters, so a key name of 27 yields a
        // serial number of 27 - 18 - 1 = 8.
        if (keyName.size() <= ftdiKeyPrefix.size() || keyName.compare(0, ftdiKeyPrefix.size(), ftdiKeyPrefix) != 0) {
            loggers.err(line("Unexpected key name: %1% (should start with 'VID_0403+PID_6001+')", toUtf8(keyName)));
            continue;
        }
        // The key name ends in one character after the serial number.
        const std::wstring serialNumber = keyName.substr(ftdiKeyPrefix.size(), keyName.size() - ftdiKeyPrefix.size() - 1);
        // The registry keeps keys of adapters that were plugged in earlier, so only serial numbers
        // D2XX has just reported go on.
        if (attached.count(serialNumber) == 0) {
            loggers.out(line("FTDI with serial num %1% is not connected", toUtf8(serialNumber)));
            continue;
        }
        readAdapterPorts(bus, keyName, serialNumber, ports, loggers);
    }
    return ports;
}

} // namespace

std::set<std::wstring> comPortNames()
{
    std::set<std::wstring> names;
    for (int n = 1; n <= highestComPort; ++n) {
        const std::wstring name = (boost::wformat(L"COM%1%") % n).str();
        // The byte array is passed as a COMMCONFIG, so it needs that type's alignment.
        alignas(COMMCONFIG) BYTE configuration[commConfigSize];
        // Set anew on each pass because the call may write to it.
        DWORD size = commConfigSize;
        if (GetDefaultCommConfigW(name.c_str(), reinterpret_cast<COMMCONFIG*>(configuration), &size))
            names.insert(name);
    }
    return names;
}

std::map<std::wstring, std::wstring> ftdiPorts(const kvp::Loggers& loggers)
{
    // A D2XX or registry failure must not cost the caller its ordinary COM ports, so it ends here
    // as an empty result.
    try {
        return readFtdiPorts(loggers);
    } catch (const std::exception&) {
        loggers.err("Failed to check for FTDI ports");
        return {};
    }
}

} // namespace CKavrel
