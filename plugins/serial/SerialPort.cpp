/*
 * Drives a Windows COM port with overlapped I/O, as the device side of the base class. Opening
 * saves the device's state and time-outs, sets its own time-outs and applies the cached line
 * settings; closing stores the current settings in the cache and puts the saved state back. In
 * between, the reader thread alternates between waiting for one byte and draining the driver's
 * queue into the receive buffer. Reads and writes have separate overlapped operations, so a write
 * can run while a read is pending.
 */
#include "SerialPort.h"

#include "SerialErrors.h"
#include "TextConversion.h"

#include <exception>

namespace CKavrel {

namespace {

// Total time-out of one read; running() is looked at between slices, so a longer slice also makes
// a close wait longer.
constexpr DWORD readerSliceMs = 100;
constexpr DWORD writeRecoveryMs = 100;

} // namespace

SerialPort::SerialPort(std::wstring portName, const kvp::Loggers& loggers)
    : SerialPortBase(std::move(portName), loggers)
{
}

SerialPort::~SerialPort()
{
    // Has to happen here: in the base destructor the overrides that close the device can no longer
    // be reached.
    closeQuietly();
}

void SerialPort::fail(const char* what) const
{
    // Taken first, because building the message may change the thread's last error.
    const DWORD error = GetLastError();
    throwSystemError(what + toUtf8(portName()), error);
}

void SerialPort::openDevice()
{
    if (isOpen())
        return;
    m_read.create();
    m_write.create();
    buffer().clear();
    // Without the device prefix, ports from COM10 up cannot be opened. Share mode 0 lets nobody
    // else open the port meanwhile.
    m_device = CreateFileW((L"\\\\.\\" + portName()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (m_device == INVALID_HANDLE_VALUE)
        fail("Cannot open serial port ");
    m_savedState = DCB{};
    m_savedState.DCBlength = sizeof m_savedState;
    if (!GetCommState(m_device, &m_savedState))
        fail("Cannot retrieve the state for the serial port ");
    if (!GetCommTimeouts(m_device, &m_savedTimeouts))
        fail("Cannot retrieve the timeouts for the serial port ");
    // A read ends when its count has come or after one slice: the reader reads what is queued,
    // or waits for one byte.
    COMMTIMEOUTS countOrSlice{0, 0, readerSliceMs, 0, 0};
    if (!SetCommTimeouts(m_device, &countOrSlice))
        fail("Cannot set the comm timeouts for the serial port ");
    if (!SetCommMask(m_device, 0))
        fail("Cannot set the comm mask for the serial port ");
    // On a reopen these are the settings the port last used, because closeDevice refills the
    // cache.
    writeSettings(m_settingsCache);
}

void SerialPort::releaseHandles()
{
    if (m_device != INVALID_HANDLE_VALUE)
        CloseHandle(m_device);
    m_device = INVALID_HANDLE_VALUE;
    m_read.release();
    m_write.release();
}

void SerialPort::closeDevice()
{
    // The handles go even when the device no longer answers; the failure is reported after.
    std::exception_ptr failure;
    // Must come before the saved state is restored, or the cache would take the settings from
    // before the open.
    try {
        readSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    SetCommTimeouts(m_device, &m_savedTimeouts);
    SetCommState(m_device, &m_savedState);
    CancelIo(m_device);
    PurgeComm(m_device, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    releaseHandles();
    if (failure)
        std::rethrow_exception(failure);
}

DCB SerialPort::currentState() const
{
    DCB state{};
    state.DCBlength = sizeof state;
    if (!GetCommState(m_device, &state))
        fail("Cannot retrieve the state for the serial port ");
    return state;
}

void SerialPort::writeState(const DCB& state)
{
    DCB written = state;
    if (!SetCommState(m_device, &written))
        fail("Cannot set the state for the serial port ");
}

void SerialPort::write(const unsigned char* data, size_t count)
{
    DWORD written = 0;
    if (WriteFile(m_device, data, static_cast<DWORD>(count), &written, m_write.get()))
        return;
    if (GetLastError() == ERROR_IO_PENDING) {
        if (!GetOverlappedResult(m_device, m_write.get(), &written, TRUE))
            throwSystemError("Serial write GetOverlappedResult call error", GetLastError());
        return;
    }
    // Kept now, because the recovery calls below may overwrite it.
    const DWORD error = GetLastError();
    CancelIo(m_device);
    Sleep(writeRecoveryMs);
    DWORD errors = 0;
    ClearCommError(m_device, &errors, nullptr);
    PurgeComm(m_device, PURGE_TXCLEAR | PURGE_TXABORT);
    ResetEvent(m_write.event());
    throwSystemError("Serial WriteFile call error", error);
}

void SerialPort::readerLoop()
{
    while (running()) {
        waitForData();
        drainQueue();
    }
}

void SerialPort::waitForData()
{
    // One byte is asked for, so the read ends as soon as anything arrives; drainQueue fetches the
    // rest.
    unsigned char* room = buffer().makeRoom(1);
    DWORD read = 0;
    if (!ReadFile(m_device, room, 1, &read, m_read.get())) {
        if (GetLastError() != ERROR_IO_PENDING)
            throwSystemError("Serial communication error", GetLastError());
        // The read ends by itself at its timeout; a driver that ignores it is cancelled.
        if (WaitForSingleObject(m_read.event(), 2 * readerSliceMs) == WAIT_TIMEOUT)
            CancelIo(m_device);
        // Windows ends a read at its timeout with what came; Wine fails it with ERROR_TIMEOUT.
        if (!GetOverlappedResult(m_device, m_read.get(), &read, TRUE)) {
            // A cancelled or timed-out read counts as an empty slice and the loop goes on; any
            // other error ends the reader.
            const DWORD error = GetLastError();
            if (error != ERROR_OPERATION_ABORTED && error != ERROR_TIMEOUT)
                throwSystemError("Serial communication error", error);
            read = 0;
        }
    }
    if (read > 0)
        received(read);
}

COMSTAT SerialPort::clearError()
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(m_device, &errors, &status))
        throwSystemError("ClearCommError", GetLastError());
    if (errors & CE_RXOVER)
        throw SerialError("input buffer overflow");
    return status;
}

void SerialPort::drainQueue()
{
    // Asking for just the queued count lets the read complete without waiting out a slice: with 12
    // bytes queued it asks for 12, then looks again for bytes that came meanwhile.
    for (COMSTAT status = clearError(); status.cbInQue > 0; status = clearError()) {
        const DWORD queued = status.cbInQue;
        unsigned char* room = buffer().makeRoom(queued);
        DWORD read = 0;
        if (!ReadFile(m_device, room, queued, &read, m_read.get())) {
            if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(m_device, m_read.get(), &read, TRUE))
                throwSystemError("Serial communication error", GetLastError());
        }
        received(read);
    }
}

} // namespace CKavrel
