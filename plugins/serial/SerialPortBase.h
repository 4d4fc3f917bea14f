// A serial port of the plug-in: the device, a reader thread that fills the receive buffer while
// the port is open, and the timed read served from that buffer.
//
// A reader thread that fails ends and leaves the port open; the failure is kept, so reads that
// the buffer cannot satisfy report it instead of waiting into a time-out.
#pragma once

#include "LineSettings.h"
#include "ReceiveBuffer.h"
#include "SerialSettings.h"
#include "WinHandle.h"
#include "cmn/Thread.h"
#include "kvp/Loggers.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace CKavrel {

class SerialPortBase {
public:
    virtual ~SerialPortBase();
    SerialPortBase(const SerialPortBase&) = delete;
    SerialPortBase& operator=(const SerialPortBase&) = delete;

    const std::wstring& portName() const { return m_portName; }

    // openDevice, then the reader thread; a failure releases the handles and is rethrown.
    void open();
    bool isOpen() const { return m_device != INVALID_HANDLE_VALUE; }
    // Stops the reader thread (waiting for it), then closes the device; the port is closed
    // afterwards even when closing the device reports a failure.
    void close();
    virtual void write(const unsigned char* data, size_t count) = 0;
    // Applies a connection's settings when they differ from the device's (the cache).
    void applySettings(const SerialSettings& settings);

    // Exactly n bytes within timeoutMs plus the transmission time of n: SerialTimeout when they
    // do not arrive (what did arrive stays buffered), SerialError when the reader has failed,
    // SerialClosed when the port is closed before the bytes are there. Called without the port's
    // lock, which it takes only to read the device's state.
    void read(unsigned char* destination, size_t n, int timeoutMs);
    // A look that moves no byte and never waits: true once the reader has stopped because the
    // device went away (meansDeviceGone) and nothing it received is left unread.
    bool deviceGone() const;

    // Serialises open, close, applySettings and write of the connections on this port.
    std::mutex& portLock() { return m_portLock; }

protected:
    SerialPortBase(std::wstring portName, const kvp::Loggers& loggers);

    // The reader thread's body: fills the buffer until running() turns false.
    virtual void readerLoop() = 0;
    // The device's state, and a new one for it; they throw "Cannot retrieve the state for the
    // serial port " and "Cannot set the state for the serial port ".
    virtual DCB currentState() const = 0;
    virtual void writeState(const DCB& state) = 0;
    virtual void openDevice() = 0;
    virtual void closeDevice() = 0;
    // Closes the events and the device after a failed open.
    virtual void releaseHandles() = 0;

    // For the derived destructors: closes an open port and drops any failure.
    void closeQuietly() noexcept;

    bool running() const;
    ReceiveBuffer& buffer() { return m_buffer; }
    // The reader's side: `count` bytes went into the room made for them.
    void received(size_t count);
    const kvp::Loggers& loggers() const { return m_loggers; }

    // The device's current settings into the cache.
    void readSettings();
    // The settings into the device's current state.
    void writeSettings(const SerialSettings& settings);
    // Milliseconds to send n characters with the device's current settings.
    int transmissionTime(size_t n) { return transmissionTimeOf(currentState(), n); }

    // The open device (each derived class closes its own kind); INVALID_HANDLE_VALUE when closed.
    HANDLE m_device = INVALID_HANDLE_VALUE;
    SerialSettings m_settingsCache{};

private:
    class ReadThread;

    void runReader();
    void readerFailed(const std::string& text, std::optional<unsigned long> systemError = std::nullopt);
    // The transmission time of n with the device's settings, read under the port's lock: a close
    // may release the device meanwhile.
    int openTransmissionTime(size_t n);
    std::optional<std::string> readerFailure() const;
    bool takeAndLog(unsigned char* destination, size_t n);

    const std::wstring m_portName;
    const kvp::Loggers& m_loggers;
    ReceiveBuffer m_buffer;
    WinHandle m_dataArrived;
    std::unique_ptr<ReadThread> m_reader;
    volatile LONG m_run = 0;
    mutable std::mutex m_failureLock;
    std::optional<std::string> m_readerFailure;
    std::optional<unsigned long> m_readerError;   // the failure's system error, if it had one
    std::mutex m_portLock;
};

} // namespace CKavrel
