// Device and protocol property exports, for plug-ins with device settings.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

// Device property calls go through the guard to the plug-in object, whose base class answers
// NotImplemented when there are no device settings. For protocol properties just the count is
// asked of the object; reading or setting one is answered here with a fixed status.
KVP_API int KVP_GetDevicePropertyCount(int device, int* count)
{
    return guarded([&] { return thePlugin().getDevicePropertyCount(device, count); });
}

KVP_API int KVP_GetDeviceProperty(int device, int index, wchar_t* name, int nameCapacity,
                                  wchar_t* value, int valueCapacity)
{
    return guarded([&] {
        return thePlugin().getDeviceProperty(device, index, name, nameCapacity, value,
                                             valueCapacity);
    });
}

KVP_API int KVP_SetDeviceProperty(int device, int index, const wchar_t* value)
{
    return guarded([&] { return thePlugin().setDeviceProperty(device, index, value); });
}

KVP_API int KVP_GetProtocolPropertyCount(int device, int protocol, int* count)
{
    return guarded([&] { return thePlugin().getProtocolPropertyCount(device, protocol, count); });
}

// No plug-in has protocol properties: both read no argument.
KVP_API int KVP_GetProtocolProperty(int, int, int, wchar_t*, int, wchar_t*, int)
{
    return kvp::NullArgument;
}

KVP_API int KVP_SetProtocolProperty(int, int, int, const wchar_t*)
{
    // No guard is needed, because returning a constant cannot throw and thePlugin() is not called.
    return kvp::NullArgument;
}
