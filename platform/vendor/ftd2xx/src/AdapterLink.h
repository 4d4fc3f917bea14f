// One adapter opened as a serial port: its bytes travel over a loopback connection to the board
// simulator. A receiver thread queues what arrives and completes a pending overlapped read; a
// connection that ends (the board closed the pipe, the adapter was unplugged) fails what is
// pending and every later transfer with ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include "AdapterTable.h"
#include "boardsim/Net.h"

#include <atomic>
#include <deque>
#include <thread>

namespace ftd2xx_sim {

class AdapterLink {
public:
    // Connects to the adapter's board; throws DWORD (the Win32 error) when it cannot.
    explicit AdapterLink(std::shared_ptr<Adapter> adapter);
    ~AdapterLink();
    AdapterLink(const AdapterLink&) = delete;
    AdapterLink& operator=(const AdapterLink&) = delete;

    // Each returns false after recording the error that lastError() gives.
    bool read(void* buffer, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    bool write(const void* data, DWORD count, DWORD* transferred, OVERLAPPED* overlapped);
    bool overlappedResult(OVERLAPPED* overlapped, DWORD* transferred, bool wait);
    bool clearError(DWORD* errors, COMSTAT* status);
    bool purge(DWORD flags);
    bool cancel();
    // Line state: applies to the adapter (and survives this link).
    bool getState(DCB* dcb);
    bool setState(const DCB* dcb);
    bool getTimeouts(COMMTIMEOUTS* timeouts);
    bool setTimeouts(const COMMTIMEOUTS* timeouts);
    bool setMask(DWORD mask);

    DWORD lastError() const;

private:
    struct PendingRead {
        unsigned char* buffer;
        DWORD count;
        OVERLAPPED* overlapped;
    };

    void receive();
    bool fail(DWORD error);
    bool usable();   // under m_lock: still connected and plugged in
    void completePending(DWORD error);   // under m_lock
    static void complete(OVERLAPPED* overlapped, DWORD error, DWORD transferred);

    std::shared_ptr<Adapter> m_adapter;
    boardsim::WinsockSession m_winsock;
    boardsim::Socket m_socket;
    mutable std::mutex m_lock;
    std::deque<unsigned char> m_queue;
    std::optional<PendingRead> m_pending;
    bool m_connected = true;
    std::atomic<DWORD> m_lastError{0};
    std::thread m_receiver;
};

} // namespace ftd2xx_sim
