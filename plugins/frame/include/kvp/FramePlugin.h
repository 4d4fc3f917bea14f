// What every plug-in shares: its name, its status texts, the plug-in-wide lock and the
// descriptions of its devices and their protocols, with the queries the host makes of them.
#pragma once

#include "kvp/ErrorTexts.h"
#include "kvp/Plugin.h"
#include "kvp/PropertyList.h"

#include <mutex>
#include <string>
#include <vector>

namespace kvp {

struct Protocol {
    std::wstring name;
    std::wstring type;                  // a kvp::protocol_type text
    PropertyList connectionDefaults;    // a new connection's properties
};

struct DeviceDescription {
    std::wstring name;
    std::wstring busType;               // a kvp::bus_type text
    std::vector<Protocol> protocols;
};

class FramePlugin : public Plugin {
public:
    int getErrorText(int status, wchar_t* text, int capacity) override;
    int getNumberOfDevices(int* count) override;
    int getDeviceName(int device, wchar_t* text, int capacity) override;
    int getDeviceBusType(int device, wchar_t* text, int capacity) override;
    int getNumberOfProtocols(int device, int* count) override;
    int getProtocolName(int device, int protocol, wchar_t* text, int capacity) override;
    int getProtocolType(int device, int protocol, wchar_t* text, int capacity) override;

protected:
    explicit FramePlugin(std::wstring name) : m_name(std::move(name)) {}

    // The plug-in's status texts, built on first use and kept for the library's life.
    virtual const ErrorTexts& errorTexts() const = 0;

    // KVP_Initialize's rules: NullArgument unless the arguments are usable, NotEnoughMemory
    // unless the name fits, and finally the name and interface number written.
    static bool initializeArgumentsValid(const int* interfaceNumber, const wchar_t* name,
                                         int nameCapacity);
    bool nameFits(int nameCapacity) const;
    int reportIdentity(int* interfaceNumber, wchar_t* name, int nameCapacity) const;

    std::mutex& tableLock() const { return m_tableLock; }

    // Under tableLock().
    std::vector<DeviceDescription>& devices() { return m_devices; }
    bool hasDevice(int device) const;
    const Protocol* protocolAt(int device, int protocol) const;

private:
    const std::wstring m_name;
    mutable std::mutex m_tableLock;
    std::vector<DeviceDescription> m_devices;
};

} // namespace kvp
