// The flat C interface of every transport plug-in ("*.ckvp"): the exports, bound by name,
// and the pointer types the host binds them to.
//
// Every export returns a status (kvp::Status, 0 for success). Texts are UTF-16 and
// null-terminated; every capacity counts characters including the terminator.
#pragma once

#include <cstdint>

#if defined(KVP_BUILDING_PLUGIN)
#define KVP_API extern "C" __declspec(dllexport)
#else
#define KVP_API extern "C"
#endif

// A logger receives the context it was registered with and one null-terminated 8-bit line.
// The context is pointer-sized: the host registers its own object's address through it.
typedef void (*KVP_LoggerFunction)(intptr_t context, const char* text);

// Called by the host at load, in this order, before any other export.
KVP_API int KVP_SetStdOutLogger(KVP_LoggerFunction logger, intptr_t context);
KVP_API int KVP_SetStdErrLogger(KVP_LoggerFunction logger, intptr_t context);

// Identity, devices and protocols.
KVP_API int KVP_Initialize(int* interfaceNumber, wchar_t* name, int nameCapacity);
KVP_API int KVP_Finalize();
KVP_API int KVP_RefreshDeviceList();
KVP_API int KVP_Cancel();
KVP_API int KVP_GetErrorText(int status, wchar_t* text, int capacity);
KVP_API int KVP_GetNumberOfDevices(int* count);
KVP_API int KVP_GetDeviceName(int device, wchar_t* text, int capacity);
KVP_API int KVP_GetDeviceBusType(int device, wchar_t* text, int capacity);
KVP_API int KVP_GetNumberOfProtocols(int device, int* count);
KVP_API int KVP_GetProtocolName(int device, int protocol, wchar_t* text, int capacity);
KVP_API int KVP_GetProtocolType(int device, int protocol, wchar_t* text, int capacity);

// Connections.
KVP_API int KVP_AllocateConnection(int device, int protocol, int* connection);
KVP_API int KVP_ReleaseConnection(int connection);
KVP_API int KVP_Connect(int connection);
KVP_API int KVP_Disconnect(int connection);
KVP_API int KVP_GetPropertyCount(int connection, int* count);
KVP_API int KVP_GetProperty(int connection, int index, wchar_t* name, int nameCapacity,
                            wchar_t* value, int valueCapacity);
KVP_API int KVP_SetProperty(int connection, int index, const wchar_t* name, const wchar_t* value);

// Device and protocol properties.
KVP_API int KVP_GetDevicePropertyCount(int device, int* count);
KVP_API int KVP_GetDeviceProperty(int device, int index, wchar_t* name, int nameCapacity,
                                  wchar_t* value, int valueCapacity);
KVP_API int KVP_SetDeviceProperty(int device, int index, const wchar_t* value);
KVP_API int KVP_GetProtocolPropertyCount(int device, int protocol, int* count);
KVP_API int KVP_GetProtocolProperty(int device, int protocol, int index, wchar_t* name,
                                    int nameCapacity, wchar_t* value, int valueCapacity);
KVP_API int KVP_SetProtocolProperty(int device, int protocol, int index, const wchar_t* value);

// Transfers.
KVP_API int KVP_I2CWrite(int connection, const unsigned char* data, int length);
KVP_API int KVP_I2CRead(int connection, unsigned char* data, int length);
KVP_API int KVP_I2CWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                                 unsigned char* readData, int readLength);
KVP_API int KVP_DDCSend(int connection, const unsigned char* message, int length);
KVP_API int KVP_DDCReceive(int connection, unsigned char* reply, int length, int* received);
KVP_API int KVP_StreamWrite(int connection, const unsigned char* data, int length, int timeoutMs);
// A read of 0 bytes with time-out 0 is a look at the link: it moves no byte, never waits and sets
// the received count to 0. It returns 0 while the link stands (bytes received and not yet read
// count as standing) and, once the peer has closed the link or its device has gone, the status a
// transfer would then meet: 2000 plus the system error (WSAECONNRESET over TCP,
// ERROR_DEVICE_NOT_CONNECTED for a serial device). A plug-in that cannot tell without a transfer
// answers as to any read of 0 bytes (13), or 2 when it has no streams.
KVP_API int KVP_StreamRead(int connection, unsigned char* data, int length, int* received,
                           int timeoutMs);
KVP_API int KVP_MemoryWrite(int connection, const unsigned char* data, unsigned address, int length);
KVP_API int KVP_MemoryRead(int connection, unsigned char* data, unsigned address, int length);

// One block of a memory batch: the host owns the bytes; the plug-in fills them on a read and
// reads them on a write. 16 bytes on 64-bit Windows: pointer, address, length, padding.
struct KVP_MemoryBatchRecord {
    unsigned char* data;
    unsigned address;
    int length;
};
KVP_API int KVP_MemoryBatchWrite(int connection, const KVP_MemoryBatchRecord* records, int count);
KVP_API int KVP_MemoryBatchRead(int connection, KVP_MemoryBatchRecord* records, int count);

// The host's pointer types, one per export.
typedef int (*KVP_SetLoggerFunction)(KVP_LoggerFunction, intptr_t);
typedef int (*KVP_InitializeFunction)(int*, wchar_t*, int);
typedef int (*KVP_NoArgumentFunction)();
typedef int (*KVP_GetErrorTextFunction)(int, wchar_t*, int);
typedef int (*KVP_GetCountFunction)(int*);
typedef int (*KVP_GetDeviceTextFunction)(int, wchar_t*, int);
typedef int (*KVP_GetDeviceCountFunction)(int, int*);
typedef int (*KVP_GetProtocolTextFunction)(int, int, wchar_t*, int);
typedef int (*KVP_AllocateConnectionFunction)(int, int, int*);
typedef int (*KVP_ConnectionFunction)(int);
typedef int (*KVP_GetPropertyCountFunction)(int, int*);
typedef int (*KVP_GetPropertyFunction)(int, int, wchar_t*, int, wchar_t*, int);
typedef int (*KVP_SetPropertyFunction)(int, int, const wchar_t*, const wchar_t*);
typedef int (*KVP_SetDevicePropertyFunction)(int, int, const wchar_t*);
typedef int (*KVP_GetProtocolPropertyCountFunction)(int, int, int*);
typedef int (*KVP_GetProtocolPropertyFunction)(int, int, int, wchar_t*, int, wchar_t*, int);
typedef int (*KVP_SetProtocolPropertyFunction)(int, int, int, const wchar_t*);
typedef int (*KVP_WriteFunction)(int, const unsigned char*, int);
typedef int (*KVP_ReadFunction)(int, unsigned char*, int);
typedef int (*KVP_WriteThenReadFunction)(int, const unsigned char*, int, unsigned char*, int);
typedef int (*KVP_DDCReceiveFunction)(int, unsigned char*, int, int*);
typedef int (*KVP_StreamWriteFunction)(int, const unsigned char*, int, int);
typedef int (*KVP_StreamReadFunction)(int, unsigned char*, int, int*, int);
typedef int (*KVP_MemoryWriteFunction)(int, const unsigned char*, unsigned, int);
typedef int (*KVP_MemoryReadFunction)(int, unsigned char*, unsigned, int);
typedef int (*KVP_MemoryBatchWriteFunction)(int, const KVP_MemoryBatchRecord*, int);
typedef int (*KVP_MemoryBatchReadFunction)(int, KVP_MemoryBatchRecord*, int);
