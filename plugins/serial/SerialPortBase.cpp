/*
 * Runs a port's reader thread and serves timed reads from the buffer it fills. open and close
 * bracket the thread's life around the derived class's device steps; the reader hands over bytes
 * through received, which sets the event that read waits on. A failure ends the reader and is kept
 * under its own lock, where read and deviceGone find it. The port's lock is taken here only while
 * the transmission time is computed, so a waiting read holds up neither writes nor a close.
 */
#include "SerialPortBase.h"

#include "SerialErrors.h"

#include <boost/format.hpp>

#include <objbase.h>

#include <cmath>

namespace CKavrel {

namespace {

double secondsNow()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// COM for the multithreaded apartment while the reader runs.
class ApartmentScope {
public:
    ApartmentScope() : m_initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ApartmentScope()
    {
        // Balances only a successful CoInitializeEx; S_FALSE counts as success too.
        if (m_initialized)
            CoUninitialize();
    }

private:
    bool m_initialized;
};

// Names the calling thread for debuggers, where the system can.
void nameThisThread(const std::wstring& name)
{
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up at run time, because older Windows versions lack the export and a static import
    // would keep the module from loading.
    const auto setDescription = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription != nullptr)
        setDescription(GetCurrentThread(), name.c_str());
}

} // namespace

class SerialPortBase::ReadThread : public cmn::Thread {
public:
    explicit ReadThread(SerialPortBase& port) : m_port(port) {}

protected:
    void run() override { m_port.runReader(); }

private:
    SerialPortBase& m_port;
};

SerialPortBase::SerialPortBase(std::wstring portName, const kvp::Loggers& loggers)
    : m_portName(std::move(portName)), m_loggers(loggers), m_dataArrived(createEvent(false))
{
}

SerialPortBase::~SerialPortBase() = default;

void SerialPortBase::open()
{
    try {
        openDevice();
        {
            std::lock_guard<std::mutex> hold(m_failureLock);
            m_readerFailure.reset();
            m_readerError.reset();
        }
        ResetEvent(m_dataArrived.get());
        // Set before the thread starts, as readerLoop would otherwise find running() false and end
        // at once.
        InterlockedExchange(&m_run, 1);
        m_reader = std::make_unique<ReadThread>(*this);
        m_reader->start();
    } catch (...) {
        InterlockedExchange(&m_run, 0);
        m_reader.reset();
        releaseHandles();
        throw;
    }
}

void SerialPortBase::close()
{
    InterlockedCompareExchange(&m_run, 0, 1);
    if (m_reader) {
        // Waited for here, while the thread object is whole: the thread may not have reached
        // its run() yet.
        m_reader->wait();
        m_reader.reset();
    }
    // Comes after the wait, so the reader no longer uses the handle or its event when they are
    // released.
    closeDevice();
}

void SerialPortBase::closeQuietly() noexcept
{
    try {
        if (isOpen())
            close();
    } catch (const std::exception& e) {
        m_loggers.err(e.what());
    }
}

bool SerialPortBase::running() const
{
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_run), 1, 1) == 1;
}

void SerialPortBase::runReader()
{
    nameThisThread(L"serial port " + m_portName);
    ApartmentScope apartment;
    try {
        readerLoop();
    } catch (const SerialSystemError& e) {
        // The error number goes along because deviceGone decides by it.
        readerFailed(e.what(), e.error());
    } catch (const std::exception& e) {
        readerFailed(e.what());
    }
}

void SerialPortBase::readerFailed(const std::string& text, std::optional<unsigned long> systemError)
{
    m_loggers.err(text);
    {
        // Stored before the event is set, so that a woken read finds the failure.
        std::lock_guard<std::mutex> hold(m_failureLock);
        m_readerFailure = text;
        m_readerError = systemError;
    }
    // Wakes a read that waits, so it reports the failure now.
    SetEvent(m_dataArrived.get());
}

std::optional<std::string> SerialPortBase::readerFailure() const
{
    std::lock_guard<std::mutex> hold(m_failureLock);
    return m_readerFailure;
}

void SerialPortBase::received(size_t count)
{
    m_buffer.advance(count);
    SetEvent(m_dataArrived.get());
}

bool SerialPortBase::takeAndLog(unsigned char* destination, size_t n)
{
    if (!m_buffer.take(destination, n))
        return false;
    m_loggers.out((boost::format("[serial comm read]: successful read %1%") % n).str());
    return true;
}

void SerialPortBase::read(unsigned char* destination, size_t n, int timeoutMs)
{
    // Buffered bytes are served even after the reader has failed; the failure counts only when
    // they do not suffice.
    if (takeAndLog(destination, n))
        return;
    if (const auto failure = readerFailure())
        throw SerialError("the port's reader has stopped: " + *failure);
    const double started = secondsNow();
    // With a time-out of 1000 ms and 11 ms of transmission, 1011 ms are allowed. After 300.4 ms,
    // 710.6 remain and the wait is rounded up to 711, so a last fraction of a millisecond does not
    // become a run of zero waits.
    const double allowedMs = static_cast<double>(timeoutMs) + openTransmissionTime(n);
    for (;;) {
        const double remainingMs = allowedMs - (secondsNow() - started) * 1000.0;
        const DWORD waitMs = remainingMs > 0 ? static_cast<DWORD>(std::ceil(remainingMs)) : 0;
        if (WaitForSingleObject(m_dataArrived.get(), waitMs) == WAIT_FAILED)
            throwSystemError("Serial stream read", GetLastError());
        // The event only says that something came, so the count is checked again. remainingMs
        // dates from before the wait: when the wait uses it up, one more pass with a zero wait
        // follows.
        if (m_buffer.unread() >= n || remainingMs <= 0 || readerFailure())
            break;
    }
    if (takeAndLog(destination, n))
        return;
    m_loggers.out((boost::format("[serial comm read]: about to time out. Available bytes in buffer: %1%") %
                   m_buffer.unread()).str());
    if (const auto failure = readerFailure())
        throw SerialError("the port's reader has stopped: " + *failure);
    throw SerialTimeout();
}

bool SerialPortBase::deviceGone() const
{
    {
        // Once the error is set the reader has left its loop, so the unread count checked
        // afterwards can no longer grow.
        std::lock_guard<std::mutex> hold(m_failureLock);
        if (!m_readerError || !meansDeviceGone(*m_readerError))
            return false;
    }
    return m_buffer.unread() == 0;
}

int SerialPortBase::openTransmissionTime(size_t n)
{
    std::lock_guard<std::mutex> hold(m_portLock);
    if (!isOpen())
        throw SerialClosed();
    return transmissionTime(n);
}

void SerialPortBase::readSettings()
{
    m_settingsCache = lineSettingsOf(currentState());
}

void SerialPortBase::writeSettings(const SerialSettings& settings)
{
    // Starts from the device's own state, so the fields that setLineSettings leaves alone keep
    // their values.
    DCB state = currentState();
    setLineSettings(state, settings);
    writeState(state);
}

void SerialPortBase::applySettings(const SerialSettings& settings)
{
    if (settings == m_settingsCache)
        return;
    writeSettings(settings);
    // Updated only after the write succeeded; after a failure the settings still differ from the
    // cache and the next call tries again.
    m_settingsCache = settings;
}

} // namespace CKavrel
