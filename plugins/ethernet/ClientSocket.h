// An owned client socket, closed when the last holder lets it go, with the bytes it received
// ahead of the reads and whether a reply to its last write is still to come.
#pragma once

#include "ReadAhead.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>

namespace CKavrel {

class ClientSocket {
public:
    explicit ClientSocket(SOCKET handle) : m_handle(handle) {}
    ~ClientSocket()
    {
        if (m_handle != INVALID_SOCKET)
            closesocket(m_handle);
    }
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    SOCKET get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_SOCKET; }
    ReadAhead& ahead() { return m_ahead; }
    // Set by a write: the next read waits before it asks, since an answer cannot be there yet.
    std::atomic<bool>& written() { return m_written; }

private:
    SOCKET m_handle;
    ReadAhead m_ahead;
    std::atomic<bool> m_written{false};
};

} // namespace CKavrel
