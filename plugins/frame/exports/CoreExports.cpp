// The eighteen exports every plug-in offers.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

// Identity, device, protocol and connection calls are passed to the one object behind thePlugin(),
// and its status goes back to the host unchanged. The object is fetched inside the lambda, so an
// exception thrown while getting it also becomes a status. No state is kept here; numbers for
// devices, protocols and connections are handed on as they come.
KVP_API int KVP_Initialize(int* interfaceNumber, wchar_t* name, int nameCapacity)
{
    return guarded([&] { return thePlugin().initialize(interfaceNumber, name, nameCapacity); });
}

KVP_API int KVP_Finalize()
{
    return guarded([&] { return thePlugin().finalize(); });
}

KVP_API int KVP_RefreshDeviceList()
{
    // The base class answers Success, so a plug-in with nothing to refresh needs no override.
    return guarded([&] { return thePlugin().refreshDeviceList(); });
}

KVP_API int KVP_Cancel()
{
    // Success is also the base class's answer, so this status alone does not prove that a transfer
    // was stopped.
    return guarded([&] { return thePlugin().cancel(); });
}

KVP_API int KVP_GetErrorText(int status, wchar_t* text, int capacity)
{
    // The argument is the status to describe; the result tells how the lookup itself went.
    return guarded([&] { return thePlugin().getErrorText(status, text, capacity); });
}

KVP_API int KVP_GetNumberOfDevices(int* count)
{
    return guarded([&] { return thePlugin().getNumberOfDevices(count); });
}

KVP_API int KVP_GetDeviceName(int device, wchar_t* text, int capacity)
{
    return guarded([&] { return thePlugin().getDeviceName(device, text, capacity); });
}

KVP_API int KVP_GetDeviceBusType(int device, wchar_t* text, int capacity)
{
    return guarded([&] { return thePlugin().getDeviceBusType(device, text, capacity); });
}

KVP_API int KVP_GetNumberOfProtocols(int device, int* count)
{
    return guarded([&] { return thePlugin().getNumberOfProtocols(device, count); });
}

KVP_API int KVP_GetProtocolName(int device, int protocol, wchar_t* text, int capacity)
{
    return guarded([&] { return thePlugin().getProtocolName(device, protocol, text, capacity); });
}

KVP_API int KVP_GetProtocolType(int device, int protocol, wchar_t* text, int capacity)
{
    return guarded([&] { return thePlugin().getProtocolType(device, protocol, text, capacity); });
}

KVP_API int KVP_AllocateConnection(int device, int protocol, int* connection)
{
    // The new connection's number goes out through the pointer, as the return value is taken by
    // the status.
    return guarded([&] { return thePlugin().allocateConnection(device, protocol, connection); });
}

KVP_API int KVP_ReleaseConnection(int connection)
{
    return guarded([&] { return thePlugin().releaseConnection(connection); });
}

KVP_API int KVP_Connect(int connection)
{
    return guarded([&] { return thePlugin().connect(connection); });
}

KVP_API int KVP_Disconnect(int connection)
{
    return guarded([&] { return thePlugin().disconnect(connection); });
}

KVP_API int KVP_GetPropertyCount(int connection, int* count)
{
    return guarded([&] { return thePlugin().getPropertyCount(connection, count); });
}

KVP_API int KVP_GetProperty(int connection, int index, wchar_t* name, int nameCapacity,
                            wchar_t* value, int valueCapacity)
{
    return guarded([&] {
        return thePlugin().getProperty(connection, index, name, nameCapacity, value, valueCapacity);
    });
}

KVP_API int KVP_SetProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    // Both index and name reach the plug-in object, unlike KVP_SetDeviceProperty, which passes an
    // index alone.
    return guarded([&] { return thePlugin().setProperty(connection, index, name, value); });
}
