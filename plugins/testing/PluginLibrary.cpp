// winsock2.h (through the simulator client) must come before windows.h.
#include "boardsim/BoardSimProcess.h"

#include "PluginLibrary.h"

#include <stdexcept>

namespace kvp_test {

namespace {

// Runs one text export with a zeroed buffer of hostBufferSize characters, so a call that succeeds
// without writing gives an empty string. The callable takes only the buffer and its capacity; the
// caller's lambda binds the leading arguments.
template <class Call>
std::wstring textOf(Call&& call)
{
    wchar_t buffer[hostBufferSize] = {};
    // Any non-zero status counts as failure. The marker text keeps a failed call distinct from a
    // device or protocol whose text is really empty.
    if (call(buffer, hostBufferSize) != 0)
        return L"<failed>";
    return buffer;
}

// Looks the name up with exports() first, because function() throws on a missing export. A plug-in
// without the bus or stream calls therefore gets null pointers here instead of failing the
// construction of Kvp.
template <class Function>
Function optional(const PluginLibrary& library, const char* name)
{
    return library.exports(name) ? library.function<Function>(name) : nullptr;
}

} // namespace

// The folder text and the file name are joined as they are, with no separator added. When loading
// fails the constructor throws, so the destructor doesn't run and FreeLibrary never gets a null
// module.
PluginLibrary::PluginLibrary(const std::wstring& fileName)
    : m_module(LoadLibraryW((boardsim::programFolder() + fileName).c_str()))
{
    if (m_module == nullptr)
        throw std::runtime_error("cannot load the plug-in, error " + std::to_string(GetLastError()));
}

PluginLibrary::~PluginLibrary()
{
    // Function pointers taken from this library, including those held by a Kvp, must not be called
    // after this, so the library has to outlive them.
    FreeLibrary(m_module);
}

bool PluginLibrary::exports(const char* name) const
{
    return GetProcAddress(m_module, name) != nullptr;
}

// The throwing lookup behind function(), which casts the result to the requested type unchecked.
// The type named by the caller must match the export's real signature.
FARPROC PluginLibrary::address(const char* name) const
{
    const FARPROC found = GetProcAddress(m_module, name);
    if (found == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
    return found;
}

// Exports bound through library.function are required: the first one missing throws and no Kvp is
// made. Those bound through optional may be null, so test them before calling. Only the pointers
// are kept, not the library.
Kvp::Kvp(const PluginLibrary& library)
    : Initialize(library.function<KVP_InitializeFunction>("KVP_Initialize")),
      Finalize(library.function<KVP_NoArgumentFunction>("KVP_Finalize")),
      RefreshDeviceList(library.function<KVP_NoArgumentFunction>("KVP_RefreshDeviceList")),
      Cancel(library.function<KVP_NoArgumentFunction>("KVP_Cancel")),
      GetErrorText(library.function<KVP_GetErrorTextFunction>("KVP_GetErrorText")),
      GetNumberOfDevices(library.function<KVP_GetCountFunction>("KVP_GetNumberOfDevices")),
      GetDeviceName(library.function<KVP_GetDeviceTextFunction>("KVP_GetDeviceName")),
      GetDeviceBusType(library.function<KVP_GetDeviceTextFunction>("KVP_GetDeviceBusType")),
      GetNumberOfProtocols(library.function<KVP_GetDeviceCountFunction>("KVP_GetNumberOfProtocols")),
      GetProtocolName(library.function<KVP_GetProtocolTextFunction>("KVP_GetProtocolName")),
      GetProtocolType(library.function<KVP_GetProtocolTextFunction>("KVP_GetProtocolType")),
      AllocateConnection(library.function<KVP_AllocateConnectionFunction>("KVP_AllocateConnection")),
      ReleaseConnection(library.function<KVP_ConnectionFunction>("KVP_ReleaseConnection")),
      Connect(library.function<KVP_ConnectionFunction>("KVP_Connect")),
      Disconnect(library.function<KVP_ConnectionFunction>("KVP_Disconnect")),
      GetPropertyCount(library.function<KVP_GetPropertyCountFunction>("KVP_GetPropertyCount")),
      GetProperty(library.function<KVP_GetPropertyFunction>("KVP_GetProperty")),
      SetProperty(library.function<KVP_SetPropertyFunction>("KVP_SetProperty")),
      I2CWrite(optional<KVP_WriteFunction>(library, "KVP_I2CWrite")),
      I2CRead(optional<KVP_ReadFunction>(library, "KVP_I2CRead")),
      I2CWriteThenRead(optional<KVP_WriteThenReadFunction>(library, "KVP_I2CWriteThenRead")),
      DDCSend(optional<KVP_WriteFunction>(library, "KVP_DDCSend")),
      DDCReceive(optional<KVP_DDCReceiveFunction>(library, "KVP_DDCReceive")),
      StreamWrite(optional<KVP_StreamWriteFunction>(library, "KVP_StreamWrite")),
      StreamRead(optional<KVP_StreamReadFunction>(library, "KVP_StreamRead"))
{
}

int Kvp::initialize(std::wstring* name) const
{
    wchar_t buffer[hostBufferSize] = {};
    int version = 0;
    const int status = Initialize(&version, buffer, hostBufferSize);
    // The buffer is copied whatever the status, since a failed call may leave its status text
    // there. Callers must check the returned status before taking it as a name.
    if (name != nullptr)
        *name = buffer;
    return status;
}

// The lambda fixes the status and leaves buffer and capacity to textOf; the device and protocol
// getters below work the same way.
std::wstring Kvp::errorText(int status) const
{
    return textOf([&](wchar_t* b, int n) { return GetErrorText(status, b, n); });
}

std::wstring Kvp::deviceName(int device) const
{
    return textOf([&](wchar_t* b, int n) { return GetDeviceName(device, b, n); });
}

std::wstring Kvp::protocolName(int device, int protocol) const
{
    return textOf([&](wchar_t* b, int n) { return GetProtocolName(device, protocol, b, n); });
}

std::wstring Kvp::protocolType(int device, int protocol) const
{
    return textOf([&](wchar_t* b, int n) { return GetProtocolType(device, protocol, b, n); });
}

std::wstring Kvp::busType(int device) const
{
    return textOf([&](wchar_t* b, int n) { return GetDeviceBusType(device, b, n); });
}

std::pair<std::wstring, std::wstring> Kvp::property(int connection, int index) const
{
    wchar_t name[hostBufferSize] = {};
    wchar_t value[hostBufferSize] = {};
    // One call fills both buffers, so a failure drops both texts, even if one had already been
    // written.
    if (GetProperty(connection, index, name, hostBufferSize, value, hostBufferSize) != 0)
        return {};
    return {name, value};
}

} // namespace kvp_test
