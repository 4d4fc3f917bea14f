// One TCP connection of the network plug-in: its endpoint settings and its client socket.
// Connect, disconnect and the settings run under the connection's lock; transfers hold their
// own reference to the socket, so a disconnect meanwhile cannot pull it from under them.
#pragma once

#include "ClientSocket.h"
#include "kvp/Status.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace CKavrel {

class ConnectionImpl {
public:
    // An address that does not resolve; reported as 2000.
    class ConnectionImplException : public kvp::StatusError {
    public:
        explicit ConnectionImplException(const std::string& text)
            : kvp::StatusError(kvp::SystemErrorBase, text) {}
    };
    // A Windows Sockets error; reported as 2000 plus its number.
    class SocketException : public kvp::StatusError {
    public:
        explicit SocketException(int error)
            : kvp::StatusError(kvp::SystemErrorBase + error, "socket error"), m_error(error) {}
        int error() const { return m_error; }

    private:
        int m_error;
    };
    // A wait that ran out; reported as Timeout.
    class TimeoutException : public kvp::StatusError {
    public:
        TimeoutException() : kvp::StatusError(kvp::Timeout, "timeout") {}
    };

    std::wstring address();
    void setAddress(const std::wstring& address);
    uint16_t port();
    void setPort(uint16_t port);

    // Nothing when already connected; a failure leaves the connection closed.
    void connect();
    void disconnect();

    // Sends every byte; each wait for the socket to take more lasts at most the time-out. The
    // socket is waited on only when it would block: each wait is a round trip of its own.
    void write(const uint8_t* data, int length, int timeoutMs);
    // Receives exactly `length` bytes, counting them in `received` as they arrive; each wait
    // lasts at most the time-out, and bytes already there are taken without one (a time-out of
    // 0 never waits). False when a wait ran out. A peer that closes ends the read with
    // WSAECONNRESET. Bytes that came beyond the read are kept for the next ones.
    bool read(uint8_t* data, int length, int* received, int timeoutMs);
    // A look at the link that moves no byte and never waits: throws the SocketException a read
    // would meet once the peer has closed or reset the connection and nothing it sent is left
    // unread. Bytes kept or waiting on the socket, and a connect or disconnect under way, let it
    // pass.
    void checkLink();

private:
    std::shared_ptr<ClientSocket> connectedSocket();
    // One receive of at most `wanted` bytes into `data` (the socket's surplus kept); recv's result.
    static int receive(ClientSocket& socket, uint8_t* data, int wanted);

    std::timed_mutex m_lock;
    bool m_connected = false;
    std::shared_ptr<ClientSocket> m_socket;
    std::wstring m_address;
    uint16_t m_port = 0;
};

} // namespace CKavrel
