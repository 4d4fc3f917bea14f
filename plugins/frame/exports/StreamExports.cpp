// Byte-stream transfer exports.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

// Forwards byte-stream transfers through the guard to the plug-in object, which answers
// NotImplemented without an override.
KVP_API int KVP_StreamWrite(int connection, const unsigned char* data, int length, int timeoutMs)
{
    return guarded([&] { return thePlugin().streamWrite(connection, data, length, timeoutMs); });
}

KVP_API int KVP_StreamRead(int connection, unsigned char* data, int length, int* received,
                           int timeoutMs)
{
    // After an exception, received holds whatever the plug-in object left there.
    return guarded([&] {
        return thePlugin().streamRead(connection, data, length, received, timeoutMs);
    });
}
