/*
 * Drives an FTDI adapter through D2XX's Win32-style calls, with the device opened for overlapped
 * transfers. openDevice saves the state and timeouts it finds and closeDevice puts them back. In
 * between, readerLoop receives one byte at a time into the base's buffer while write sends a whole
 * block and waits for its end. Reads and writes each have their own OVERLAPPED and event, so a
 * send can run while a read is pending.
 */
#include "FTDISerialPort.h"

#include "SerialErrors.h"
#include "TextConversion.h"

namespace CKavrel {

namespace {

// The longest the reader waits for a byte before it asks running() again, so this bounds how late
// it notices a stop.
constexpr DWORD readerSliceMs = 10;
constexpr DWORD purgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD purgeTransmit = PURGE_TXABORT | PURGE_TXCLEAR;

} // namespace

FTDISerialPort::FTDISerialPort(std::wstring portName, std::wstring serialNumber, const kvp::Loggers& loggers)
    : SerialPortBase(std::move(portName), loggers), m_serialNumber(std::move(serialNumber))
{
}

FTDISerialPort::~FTDISerialPort()
{
    // Has to happen in this destructor: after it, virtual calls from the base no longer reach the
    // overrides here, and the events and saved state are gone.
    closeQuietly();
}

void FTDISerialPort::fail(const std::string& what) const
{
    throwSystemError(what, FT_W32_GetLastError(device()));
}

void FTDISerialPort::openDevice()
{
    if (isOpen())
        return;
    m_read.create();
    m_write.create();
    buffer().clear();
    const std::string serialNumber = toUtf8(m_serialNumber);
    const FT_HANDLE opened = FT_W32_CreateFile(serialNumber.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                               OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | FT_OPEN_BY_SERIAL_NUMBER,
                                               nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // Read before the message is built, because the text conversion could overwrite the
        // thread's last error.
        const DWORD error = GetLastError();
        throwSystemError("Cannot open serial port " + toUtf8(portName()), error);
    }
    m_device = opened;
    // The copy must be taken before the cached settings are written, or closeDevice would restore
    // those instead of what the device had.
    m_savedState = currentState();
    writeSettings(m_settingsCache);
    if (!FT_W32_GetCommTimeouts(device(), &m_savedTimeouts))
        fail("Cannot retrieve the timeouts for the serial port " + toUtf8(portName()));
    // With every timeout zero a read does not time out: it stays pending until its byte arrives,
    // and readerLoop does the waiting in slices.
    COMMTIMEOUTS none{};
    if (!FT_W32_SetCommTimeouts(device(), &none))
        fail("Cannot set the comm timeouts for the serial port " + toUtf8(portName()));
    if (!FT_W32_SetCommMask(device(), 0))
        fail("Cannot set the comm mask for the serial port " + toUtf8(portName()));
    FT_W32_PurgeComm(device(), purgeAll);
}

void FTDISerialPort::closeAdapter()
{
    if (isOpen())
        FT_W32_CloseHandle(device());
    m_device = INVALID_HANDLE_VALUE;
    // The events go only after the handle whose transfers signal them is closed.
    m_read.release();
    m_write.release();
}

void FTDISerialPort::releaseHandles()
{
    closeAdapter();
}

void FTDISerialPort::closeDevice()
{
    // Results are not checked, so an adapter that no longer answers still reaches closeAdapter.
    FT_W32_SetCommTimeouts(device(), &m_savedTimeouts);
    FT_W32_SetCommState(device(), &m_savedState);
    FT_W32_PurgeComm(device(), purgeAll);
    closeAdapter();
}

DCB FTDISerialPort::currentState() const
{
    DCB state{};
    state.DCBlength = sizeof state;
    if (!FT_W32_GetCommState(device(), &state))
        fail("Cannot retrieve the state for the serial port " + toUtf8(portName()));
    return state;
}

void FTDISerialPort::writeState(const DCB& state)
{
    // The D2XX call takes a pointer to a non-const DCB, so it gets a copy.
    DCB written = state;
    if (!FT_W32_SetCommState(device(), &written))
        fail("Cannot set the state for the serial port " + toUtf8(portName()));
}

void FTDISerialPort::write(const unsigned char* data, size_t count)
{
    DWORD written = 0;
    if (FT_W32_WriteFile(device(), data, static_cast<DWORD>(count), &written, m_write.get()))
        return;
    DWORD error = FT_W32_GetLastError(device());
    if (error == ERROR_IO_PENDING) {
        // TRUE waits until the transfer ends, so the caller's data has to stay valid only until
        // write returns.
        if (FT_W32_GetOverlappedResult(device(), m_write.get(), &written, TRUE))
            return;
        error = FT_W32_GetLastError(device());
    }
    // The error code is already held in a local, so these cleanup calls cannot change what is
    // thrown. They clear the device's error condition, drop the unsent bytes and reset the event.
    DWORD errors = 0;
    FT_W32_ClearCommError(device(), &errors, nullptr);
    FT_W32_PurgeComm(device(), purgeTransmit);
    ResetEvent(m_write.event());
    throwSystemError("Serial WriteFile call error", error);
}

void FTDISerialPort::readerLoop()
{
    bool pending = false;
    // A read still pending when the loop ends, also by a failure, must end before the buffer
    // it fills can move or go.
    struct PendingReadEnd {
        FTDISerialPort& port;
        const bool& pending;
        ~PendingReadEnd()
        {
            if (!pending)
                return;
            FT_W32_CancelIo(port.device());
            DWORD transferred = 0;
            FT_W32_GetOverlappedResult(port.device(), port.m_read.get(), &transferred, TRUE);
        }
    } pendingReadEnd{*this, pending};
    while (running()) {
        if (!pending) {
            unsigned char* room = buffer().makeRoom(1);
            DWORD transferred = 0;
            if (FT_W32_ReadFile(device(), room, 1, &transferred, m_read.get())) {
                received(transferred);
                continue;
            }
            if (FT_W32_GetLastError(device()) != ERROR_IO_PENDING)
                fail("Serial communication error");
            pending = true;
        }
        const DWORD result = WaitForSingleObject(m_read.event(), readerSliceMs);
        // The read stays pending, and the next pass skips issuing another, since one OVERLAPPED
        // can serve only one transfer at a time.
        if (result == WAIT_TIMEOUT)
            continue;
        if (result != WAIT_OBJECT_0)
            throwSystemError("Serial communication error", GetLastError());
        // Cleared before the result is fetched: the read has ended, so a failure below must not
        // make PendingReadEnd cancel it and wait for it.
        pending = false;
        DWORD transferred = 0;
        if (!FT_W32_GetOverlappedResult(device(), m_read.get(), &transferred, FALSE))
            fail("Serial communication error");
        received(transferred);
    }
}

} // namespace CKavrel
