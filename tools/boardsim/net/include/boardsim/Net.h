// Loopback TCP for the board simulator and its test clients.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace boardsim {

// Windows Sockets started for the object's lifetime.
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
};

// An owned socket, closed on destruction.
class Socket {
public:
    Socket() = default;
    explicit Socket(SOCKET handle) : m_handle(handle) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : m_handle(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    SOCKET get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_SOCKET; }
    SOCKET release();
    // Sends a FIN first, so the peer reads everything sent before it sees the end.
    void closeGracefully();
    void close();

private:
    SOCKET m_handle = INVALID_SOCKET;
};

// A listener on 127.0.0.1; port 0 lets the system choose. Throws std::runtime_error.
Socket listenOnLoopback(uint16_t port);
Socket connectToLoopback(uint16_t port);
uint16_t localPort(const Socket& socket);
void setNonBlocking(const Socket& socket);

// Splits a byte stream into lines ending in '\n' (a '\r' before it is dropped).
class LineBuffer {
public:
    void append(const char* data, size_t count) { m_text.append(data, count); }
    std::optional<std::string> nextLine();

private:
    std::string m_text;
};

} // namespace boardsim
