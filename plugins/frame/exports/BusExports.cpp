// I2C and DDC transfer exports.
#include "kvp/ExportGuard.h"
#include "kvp/Plugin.h"

using kvp::guarded;
using kvp::thePlugin;

// Bus transfers reach the plug-in object through a lambda run by guarded, so an exception thrown
// on the way comes back as a status. Arguments pass on unchecked, and a plug-in that does not
// override the matching method answers NotImplemented.
KVP_API int KVP_I2CWrite(int connection, const unsigned char* data, int length)
{
    return guarded([&] { return thePlugin().i2cWrite(connection, data, length); });
}

KVP_API int KVP_I2CRead(int connection, unsigned char* data, int length)
{
    return guarded([&] { return thePlugin().i2cRead(connection, data, length); });
}

KVP_API int KVP_I2CWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                                 unsigned char* readData, int readLength)
{
    // Both halves go down in one call, so the plug-in object sees the write and the read as one
    // request.
    return guarded([&] {
        return thePlugin().i2cWriteThenRead(connection, writeData, writeLength, readData,
                                            readLength);
    });
}

KVP_API int KVP_DDCSend(int connection, const unsigned char* message, int length)
{
    return guarded([&] { return thePlugin().ddcSend(connection, message, length); });
}

KVP_API int KVP_DDCReceive(int connection, unsigned char* reply, int length, int* received)
{
    return guarded([&] { return thePlugin().ddcReceive(connection, reply, length, received); });
}
