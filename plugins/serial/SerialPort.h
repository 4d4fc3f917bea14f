// A COM port through the Win32 communications functions.
#pragma once

#include "SerialPortBase.h"

namespace CKavrel {

class SerialPort : public SerialPortBase {
public:
    SerialPort(std::wstring portName, const kvp::Loggers& loggers);
    ~SerialPort() override;

    void write(const unsigned char* data, size_t count) override;
    void applySettings(const SerialSettings& settings) override;

protected:
    void readerLoop() override;
    void readSettings() override;
    int transmissionTime(size_t n) override;
    void openDevice() override;
    void closeDevice() override;
    void releaseHandles() override;

private:
    [[noreturn]] void fail(const char* what) const;
    DCB currentState() const;
    // One slice of at most 100 ms waiting for a character; the wait stays pending across slices.
    void waitForCharacter(OVERLAPPED& wait, bool& pending);
    // Moves everything queued in the driver into the receive buffer.
    void drainQueue();
    COMSTAT clearError();

    OVERLAPPED m_read{};
    OVERLAPPED m_write{};
    WinHandle m_readEvent;
    WinHandle m_writeEvent;
    DCB m_savedState{};
    COMMTIMEOUTS m_savedTimeouts{};
};

// Puts a connection's settings into a device state: baud rate, byte size, parity (checking on for
// every parity but none), stop bits, and no flow control or DTR/RTS handshake.
void setLineSettings(DCB& state, const SerialSettings& settings);
// The settings a device state carries.
SerialSettings lineSettingsOf(const DCB& state);

} // namespace CKavrel
