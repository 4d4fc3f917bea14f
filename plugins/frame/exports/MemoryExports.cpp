// Memory transfer exports, for plug-ins that reach a device's address space.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

KVP_API int KVP_MemoryWrite(int connection, const unsigned char* data, unsigned address, int length)
{
    return guarded([&] { return thePlugin().memoryWrite(connection, data, address, length); });
}

KVP_API int KVP_MemoryRead(int connection, unsigned char* data, unsigned address, int length)
{
    return guarded([&] { return thePlugin().memoryRead(connection, data, address, length); });
}
