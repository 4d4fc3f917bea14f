// The frame of the DisplayPort AUX plug-ins: one device per DisplayPort output of a graphics
// card, each with the protocols "ddc", "i2c" and "memory"; connections addressed by 0-based
// positions, with the properties "I2CAddress" and "Frequency"; transfers cut into pieces that
// the graphics library carries one at a time, under the plug-in-wide lock.
#pragma once

#include "kvp/FramePlugin.h"
#include "kvp/Loggers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvp {

enum AuxProtocol { AuxDdc = 0, AuxI2c = 1, AuxMemory = 2 };

// What a graphics library needs to reach one output; each library uses the fields it has.
struct AuxTarget {
    intptr_t handle = 0;   // a display handle
    int adapter = 0;       // an adapter index
    int display = 0;       // a display index or id, or an output id
};

struct AuxDevice {
    std::wstring name;
    AuxTarget target;
};

struct AuxConnection {
    uint8_t address = 0x60;      // 8-bit form
    int32_t frequency = 100000;  // kept for the property; no transfer reads it
    int device = 0;
    int protocol = 0;
    AuxTarget target;            // copied from the device at allocation
    bool inUse = true;
};

class AuxPlugin : public FramePlugin {
public:
    int refreshDeviceList() override { return Success; }
    int cancel() override { return NotImplemented; }

    int getNumberOfDevices(int* count) override;
    int getDeviceName(int device, wchar_t* text, int capacity) override;
    int getDeviceBusType(int device, wchar_t* text, int capacity) override;
    int getNumberOfProtocols(int device, int* count) override;
    int getProtocolName(int device, int protocol, wchar_t* text, int capacity) override;
    int getProtocolType(int device, int protocol, wchar_t* text, int capacity) override;

    int allocateConnection(int device, int protocol, int* connection) override;
    int releaseConnection(int connection) override;
    int connect(int connection) override;
    int disconnect(int connection) override { return connect(connection); }
    int getPropertyCount(int connection, int* count) override;
    int getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                    int valueCapacity) override;
    int setProperty(int connection, int index, const wchar_t* name, const wchar_t* value) override;

    int i2cWrite(int connection, const unsigned char* data, int length) override;
    int i2cRead(int connection, unsigned char* data, int length) override;
    int i2cWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                         unsigned char* readData, int readLength) override;
    int ddcSend(int connection, const unsigned char* data, int length) override;
    int ddcReceive(int connection, unsigned char* reply, int length, int* received) override;
    int memoryWrite(int connection, const unsigned char* data, unsigned address, int length) override;
    int memoryRead(int connection, unsigned char* data, unsigned address, int length) override;

    // Only the standard-output callback is ever called, and with the context 0.
    int setStdOutLogger(KVP_LoggerFunction logger, intptr_t context) override;
    int setStdErrLogger(KVP_LoggerFunction logger, intptr_t context) override;

    // The status of a transfer that the AUX channel deferred three times.
    static constexpr int DeferredTooOften = 1003;
    static constexpr int DeferRetries = 3;
    static constexpr unsigned DeferWaitMs = 10;
    static constexpr int MemoryPiece = 16;
    static constexpr unsigned HighestMemoryAddress = 0x7FFFF;
    // KVP_DDCReceive's status for a reply whose length byte gives no reply.
    static constexpr int EmptyReply = 15;

protected:
    // `highestDeviceIndex`: device-level exports refuse any index above it.
    AuxPlugin(std::wstring name, int highestDeviceIndex)
        : FramePlugin(std::move(name)), m_highestDeviceIndex(highestDeviceIndex) {}

    // Lists the outputs into an empty list, under the table lock; a status other than Success
    // is returned by KVP_GetNumberOfDevices.
    virtual int enumerate(std::vector<AuxDevice>& devices) = 0;
    // Runs after the device table was rebuilt, outside the table lock.
    virtual void enumerated() {}

    // One DPCD transaction of 1 to 16 bytes; a read fills `data` only when it succeeds.
    virtual int memoryPiece(const AuxTarget& target, bool write, unsigned address, unsigned char* data,
                            int count) = 0;
    // One piece of an I2C transaction to the connection's address; `last` ends the transaction.
    virtual int i2cPiece(const AuxConnection& connection, bool write, unsigned char* data, int count,
                         bool last) = 0;
    virtual int i2cPieceSize() const { return MemoryPiece; }

    const Loggers& loggers() const { return m_loggers; }
    // Empties the connection table, under the table lock.
    void dropConnections();

private:
    bool deviceIndexValid(int device) const { return device >= 0 && device <= m_highestDeviceIndex; }
    // Under the table lock: the entry of a handle inside the table and in use, or null.
    AuxConnection* usable(int connection);
    // Under the table lock, the connection checked.
    int writeI2c(const AuxConnection& connection, const unsigned char* data, int length);
    int readI2c(const AuxConnection& connection, unsigned char* data, int length, bool endsTransaction = true);
    // Writes from `source` when it is given, else reads into `destination`.
    int transferMemory(int connection, const unsigned char* source, unsigned char* destination, unsigned address,
                       int length);
    // The checks of the I2C and DDC exports: NullArgument, or InvalidProtocol unless the
    // connection is of one of the protocols.
    int busChecks(AuxConnection* connection, const void* data, int length, bool i2cAllowed) const;

    const int m_highestDeviceIndex;
    std::vector<AuxTarget> m_targets;        // parallel to devices()
    std::vector<AuxConnection> m_connections;
    Loggers m_loggers;
};

// "%1%" of a log template replaced by the count, then each byte as "0x%02X ".
std::string auxLogLine(const char* lineTemplate, int count, const unsigned char* bytes, int byteCount);

} // namespace kvp
