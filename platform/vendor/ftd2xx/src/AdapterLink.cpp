/*
 * Carries the bytes of one opened adapter over a loopback socket and imitates overlapped serial
 * I/O on top of it. A receiver thread moves incoming bytes into a queue or straight on to the one
 * read that may be pending, while writes go out on the caller's thread. The queue, the pending
 * read and the connected flag are shared under m_lock; the adapter's line state is guarded by the
 * table's lock instead. Where both are needed, m_lock is taken first, and that order must hold to
 * avoid a deadlock.
 */
#include "AdapterLink.h"

#include <algorithm>

namespace ftd2xx_sim {

namespace {

// OVERLAPPED::Internal while an operation is under way.
constexpr ULONG_PTR pendingStatus = 0x103;

// Accepts 7 or 8 data bits, a parity from none to space and one to two stop bits; a baud rate of 0
// is refused.
bool validLineSettings(const DCB& dcb)
{
    return dcb.BaudRate > 0 && (dcb.ByteSize == 7 || dcb.ByteSize == 8) && dcb.Parity <= SPACEPARITY &&
           dcb.StopBits <= TWOSTOPBITS;
}

} // namespace

// The order matters: connect, mark the adapter open, then start the receiver, which needs the
// socket. When connecting fails, the destructor does not run, so the open flag must not have been
// set yet.
AdapterLink::AdapterLink(std::shared_ptr<Adapter> adapter) : m_adapter(std::move(adapter))
{
    try {
        m_socket = boardsim::connectToLoopback(m_adapter->dataPort);
    } catch (const std::exception&) {
        throw static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    }
    {
        std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
        m_adapter->state.open = true;
    }
    m_receiver = std::thread([this] { receive(); });
}

AdapterLink::~AdapterLink()
{
    // Shutting the socket down makes the blocked recv return, which lets the thread end. The join
    // must happen without m_lock, because the receiver takes that lock on its way out.
    shutdown(m_socket.get(), SD_BOTH);
    m_receiver.join();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        completePending(ERROR_OPERATION_ABORTED);
    }
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    m_adapter->state.open = false;
}

void AdapterLink::receive()
{
    unsigned char chunk[4096];
    for (;;) {
        // Waits for data without m_lock, so reads, writes and cancels can go on while the line is
        // quiet.
        const int count = recv(m_socket.get(), reinterpret_cast<char*>(chunk), sizeof chunk, 0);
        std::lock_guard<std::mutex> hold(m_lock);
        // Zero means the other side closed, a negative count an error. The queue is left alone, so
        // read() can still hand out what came earlier.
        if (count <= 0) {
            m_connected = false;
            completePending(ERROR_DEVICE_NOT_CONNECTED);
            return;
        }
        m_queue.insert(m_queue.end(), chunk, chunk + count);
        // A read only pends while the queue is empty, so this chunk holds the oldest bytes. Any
        // arrival completes it, even a short one: with 10 wanted and 3 received it ends with 3;
        // with 2 wanted and 5 received, 3 stay queued.
        if (m_pending) {
            const DWORD taken = std::min<DWORD>(m_pending->count, static_cast<DWORD>(m_queue.size()));
            std::copy_n(m_queue.begin(), taken, m_pending->buffer);
            m_queue.erase(m_queue.begin(), m_queue.begin() + taken);
            complete(m_pending->overlapped, 0, taken);
            m_pending.reset();
        }
    }
}

// Stores the result before signalling the event, since a woken waiter looks at these fields at
// once. Callers hold m_lock, which overlappedResult() also takes to read them.
void AdapterLink::complete(OVERLAPPED* overlapped, DWORD error, DWORD transferred)
{
    overlapped->Internal = error;
    overlapped->InternalHigh = transferred;
    if (overlapped->hEvent != nullptr)
        SetEvent(overlapped->hEvent);
}

void AdapterLink::completePending(DWORD error)
{
    if (!m_pending)
        return;
    complete(m_pending->overlapped, error, 0);
    m_pending.reset();
}

bool AdapterLink::fail(DWORD error)
{
    m_lastError = error;
    return false;
}

// Takes the table's lock inside m_lock.
bool AdapterLink::usable()
{
    return m_connected && AdapterTable::instance().attached(m_adapter);
}

// Has three outcomes: true with the bytes already queued, false with ERROR_IO_PENDING when the
// receiver will finish the read later, or false with a real error. In the pending case the buffer
// and the OVERLAPPED must stay valid until completion.
bool AdapterLink::read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // What arrived before the board closed the pipe is still delivered; an unplugged adapter
    // delivers nothing.
    if (!AdapterTable::instance().attached(m_adapter) || (!m_connected && m_queue.empty()))
        return fail(ERROR_DEVICE_NOT_CONNECTED);
    if (overlapped == nullptr || m_pending)
        return fail(ERROR_INVALID_PARAMETER);
    // Delivers what is there, up to count, and does not wait for the rest: asking for 100 with 4
    // queued gives 4.
    if (!m_queue.empty()) {
        const DWORD taken = std::min<DWORD>(count, static_cast<DWORD>(m_queue.size()));
        std::copy_n(m_queue.begin(), taken, static_cast<unsigned char*>(buffer));
        m_queue.erase(m_queue.begin(), m_queue.begin() + taken);
        if (transferred != nullptr)
            *transferred = taken;
        complete(overlapped, 0, taken);
        return true;
    }
    // Clears a signal left from an earlier operation, which would otherwise end the next wait too
    // soon. As m_lock is held, the receiver cannot complete the read between this reset and its
    // registration.
    if (overlapped->hEvent != nullptr)
        ResetEvent(overlapped->hEvent);
    overlapped->Internal = pendingStatus;
    m_pending = PendingRead{static_cast<unsigned char*>(buffer), count, overlapped};
    return fail(ERROR_IO_PENDING);
}

// Sends everything before returning, so a write never pends and the OVERLAPPED is optional; if
// given, it is completed on the spot.
bool AdapterLink::write(const void* data, DWORD count, DWORD* transferred, OVERLAPPED* overlapped)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!usable())
        return fail(ERROR_DEVICE_NOT_CONNECTED);
    const char* bytes = static_cast<const char*>(data);
    // send may accept only part of the data, so the loop goes on from the first unsent byte. A
    // count of 0 sends nothing and succeeds.
    for (DWORD sent = 0; sent < count;) {
        const int result = send(m_socket.get(), bytes + sent, static_cast<int>(count - sent), 0);
        if (result <= 0) {
            m_connected = false;
            return fail(ERROR_DEVICE_NOT_CONNECTED);
        }
        sent += static_cast<DWORD>(result);
    }
    if (transferred != nullptr)
        *transferred = count;
    if (overlapped != nullptr)
        complete(overlapped, 0, count);
    return true;
}

// Looks at the status, waits if asked to, then looks again under the lock. An operation without an
// event cannot be waited for here and is reported as incomplete.
bool AdapterLink::overlappedResult(OVERLAPPED* overlapped, DWORD* transferred, bool wait)
{
    if (overlapped == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    bool pending;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        pending = overlapped->Internal == pendingStatus;
    }
    if (pending) {
        if (!wait || overlapped->hEvent == nullptr)
            return fail(ERROR_IO_INCOMPLETE);
        // m_lock must be free during this wait: the receiver, cancel() and purge() need it to
        // complete the read.
        WaitForSingleObject(overlapped->hEvent, INFINITE);
    }
    std::lock_guard<std::mutex> hold(m_lock);
    // Internal holds the Win32 error given to complete(), for example ERROR_OPERATION_ABORTED
    // after cancel().
    if (overlapped->Internal != 0)
        return fail(static_cast<DWORD>(overlapped->Internal));
    if (transferred != nullptr)
        *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    return true;
}

// Reports no line errors and gives the number of queued bytes as cbInQue.
bool AdapterLink::clearError(DWORD* errors, COMSTAT* status)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!usable())
        return fail(ERROR_DEVICE_NOT_CONNECTED);
    if (errors != nullptr)
        *errors = 0;
    if (status != nullptr) {
        *status = COMSTAT{};
        status->cbInQue = static_cast<DWORD>(m_queue.size());
    }
    return true;
}

// Aborts the pending read and empties the queue as the flags ask. Transmit flags have no effect,
// since write() keeps nothing back. The call is counted whatever its flags are.
bool AdapterLink::purge(DWORD flags)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (flags & PURGE_RXABORT)
        completePending(ERROR_OPERATION_ABORTED);
    if (flags & PURGE_RXCLEAR)
        m_queue.clear();
    std::lock_guard<std::mutex> state(AdapterTable::instance().lock());
    ++m_adapter->state.purges;
    return true;
}

// Succeeds with nothing pending too; otherwise the waiter wakes to ERROR_OPERATION_ABORTED.
bool AdapterLink::cancel()
{
    std::lock_guard<std::mutex> hold(m_lock);
    completePending(ERROR_OPERATION_ABORTED);
    return true;
}

bool AdapterLink::getState(DCB* dcb)
{
    if (dcb == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    *dcb = m_adapter->state.dcb;
    return true;
}

// Only records the settings, which do not change how bytes travel. Refused settings leave the
// previous ones in place.
bool AdapterLink::setState(const DCB* dcb)
{
    if (dcb == nullptr || !validLineSettings(*dcb))
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    m_adapter->state.dcb = *dcb;
    return true;
}

bool AdapterLink::getTimeouts(COMMTIMEOUTS* timeouts)
{
    if (timeouts == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    *timeouts = m_adapter->state.timeouts;
    return true;
}

bool AdapterLink::setTimeouts(const COMMTIMEOUTS* timeouts)
{
    if (timeouts == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    m_adapter->state.timeouts = *timeouts;
    return true;
}

bool AdapterLink::setMask(DWORD mask)
{
    std::lock_guard<std::mutex> hold(AdapterTable::instance().lock());
    m_adapter->state.mask = mask;
    return true;
}

// A successful call does not reset this value, so it has meaning only right after a call that
// returned false.
DWORD AdapterLink::lastError() const
{
    return m_lastError;
}

} // namespace ftd2xx_sim
