// A plug-in file from the test program's folder, loaded with LoadLibrary and bound by export
// name, as the server binds it.
#pragma once

#include "kvp/KvpInterface.h"

#include <windows.h>

#include <string>

namespace kvp_test {

class PluginLibrary {
public:
    explicit PluginLibrary(const std::wstring& fileName);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool exports(const char* name) const;
    // Throws std::runtime_error when the export is missing.
    template <class Function>
    Function function(const char* name) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(address(name)));
    }

private:
    FARPROC address(const char* name) const;
    HMODULE m_module;
};

// The exports every plug-in offers and the stream and bus ones, bound by name (null when the
// plug-in lacks one), with texts returned as std::wstring.
struct Kvp {
    explicit Kvp(const PluginLibrary& library);

    KVP_InitializeFunction Initialize;
    KVP_NoArgumentFunction Finalize;
    KVP_NoArgumentFunction RefreshDeviceList;
    KVP_NoArgumentFunction Cancel;
    KVP_GetErrorTextFunction GetErrorText;
    KVP_GetCountFunction GetNumberOfDevices;
    KVP_GetDeviceTextFunction GetDeviceName;
    KVP_GetDeviceTextFunction GetDeviceBusType;
    KVP_GetDeviceCountFunction GetNumberOfProtocols;
    KVP_GetProtocolTextFunction GetProtocolName;
    KVP_GetProtocolTextFunction GetProtocolType;
    KVP_AllocateConnectionFunction AllocateConnection;
    KVP_ConnectionFunction ReleaseConnection;
    KVP_ConnectionFunction Connect;
    KVP_ConnectionFunction Disconnect;
    KVP_GetPropertyCountFunction GetPropertyCount;
    KVP_GetPropertyFunction GetProperty;
    KVP_SetPropertyFunction SetProperty;
    KVP_WriteFunction I2CWrite;
    KVP_ReadFunction I2CRead;
    KVP_WriteThenReadFunction I2CWriteThenRead;
    KVP_WriteFunction DDCSend;
    KVP_DDCReceiveFunction DDCReceive;
    KVP_StreamWriteFunction StreamWrite;
    KVP_StreamReadFunction StreamRead;

    // KVP_Initialize with the host's buffer; the name, or the status text on failure.
    int initialize(std::wstring* name = nullptr) const;
    std::wstring errorText(int status) const;
    std::wstring deviceName(int device) const;
    std::wstring protocolName(int device, int protocol) const;
    std::wstring protocolType(int device, int protocol) const;
    std::wstring busType(int device) const;
    // Name and value of a connection property; empty texts when the call fails.
    std::pair<std::wstring, std::wstring> property(int connection, int index) const;
};

// The capacity the host always passes.
constexpr int hostBufferSize = 2048;

} // namespace kvp_test
