// What the exported functions call: one object per plug-in library, behind thePlugin().
//
// The exports (frame/exports) check nothing themselves; each forwards to the plug-in object
// inside an exception guard. Optional groups answer NotImplemented unless a plug-in overrides
// them; a plug-in links only the export groups it offers.
#pragma once

#include "kvp/KvpInterface.h"
#include "kvp/Status.h"

namespace kvp {

class Plugin {
public:
    virtual ~Plugin() = default;

    virtual int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) = 0;
    virtual int finalize() = 0;
    virtual int refreshDeviceList() { return Success; }
    virtual int cancel() { return Success; }
    virtual int getErrorText(int status, wchar_t* text, int capacity) = 0;

    virtual int getNumberOfDevices(int* count) = 0;
    virtual int getDeviceName(int device, wchar_t* text, int capacity) = 0;
    virtual int getDeviceBusType(int device, wchar_t* text, int capacity) = 0;
    virtual int getNumberOfProtocols(int device, int* count) = 0;
    virtual int getProtocolName(int device, int protocol, wchar_t* text, int capacity) = 0;
    virtual int getProtocolType(int device, int protocol, wchar_t* text, int capacity) = 0;

    virtual int allocateConnection(int device, int protocol, int* connection) = 0;
    virtual int releaseConnection(int connection) = 0;
    virtual int connect(int connection) = 0;
    virtual int disconnect(int connection) = 0;
    virtual int getPropertyCount(int connection, int* count) = 0;
    virtual int getProperty(int connection, int index, wchar_t* name, int nameCapacity,
                            wchar_t* value, int valueCapacity) = 0;
    virtual int setProperty(int connection, int index, const wchar_t* name,
                            const wchar_t* value) = 0;

    virtual int getDevicePropertyCount(int, int*) { return NotImplemented; }
    virtual int getDeviceProperty(int, int, wchar_t*, int, wchar_t*, int) { return NotImplemented; }
    virtual int setDeviceProperty(int, int, const wchar_t*) { return NotImplemented; }
    virtual int getProtocolPropertyCount(int, int, int*) { return NotImplemented; }

    virtual int i2cWrite(int, const unsigned char*, int) { return NotImplemented; }
    virtual int i2cRead(int, unsigned char*, int) { return NotImplemented; }
    virtual int i2cWriteThenRead(int, const unsigned char*, int, unsigned char*, int)
    {
        return NotImplemented;
    }
    virtual int ddcSend(int, const unsigned char*, int) { return NotImplemented; }
    virtual int ddcReceive(int, unsigned char*, int, int*) { return NotImplemented; }
    virtual int streamWrite(int, const unsigned char*, int, int) { return NotImplemented; }
    virtual int streamRead(int, unsigned char*, int, int*, int) { return NotImplemented; }
    virtual int memoryWrite(int, const unsigned char*, unsigned, int) { return NotImplemented; }
    virtual int memoryRead(int, unsigned char*, unsigned, int) { return NotImplemented; }

    virtual int setStdOutLogger(KVP_LoggerFunction, intptr_t) { return NotImplemented; }
    virtual int setStdErrLogger(KVP_LoggerFunction, intptr_t) { return NotImplemented; }
};

// Defined once by each plug-in library: the object its exports call.
Plugin& thePlugin();

} // namespace kvp
