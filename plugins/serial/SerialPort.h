// A COM port through the Win32 communications functions.
#pragma once

#include "OverlappedOperation.h"
#include "SerialPortBase.h"

namespace CKavrel {

class SerialPort : public SerialPortBase {
public:
    SerialPort(std::wstring portName, const kvp::Loggers& loggers);
    ~SerialPort() override;

    void write(const unsigned char* data, size_t count) override;

protected:
    void readerLoop() override;
    DCB currentState() const override;
    void writeState(const DCB& state) override;
    void openDevice() override;
    void closeDevice() override;
    void releaseHandles() override;

private:
    [[noreturn]] void fail(const char* what) const;
    // One slice of at most 100 ms waiting for data: a read of one byte.
    // (No WaitCommEvent: Wine 8 runs each on a thread that leaves without the loader's thread
    // shutdown, and the next DLL with thread-local storage loaded into the process then spins.)
    void waitForData();
    // Moves everything queued in the driver into the receive buffer.
    void drainQueue();
    COMSTAT clearError();

    OverlappedOperation m_read;
    OverlappedOperation m_write;
    DCB m_savedState{};
    COMMTIMEOUTS m_savedTimeouts{};
};

} // namespace CKavrel
