// An owned client socket, closed when the last holder lets it go.
#pragma once

#include <winsock2.h>
#include <windows.h>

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

private:
    SOCKET m_handle;
};

} // namespace CKavrel
