/*
 * Wraps Windows Sockets for loopback TCP: session startup, an owning socket handle, listening and
 * connecting, and splitting received text into lines. A WinsockSession must be alive before any
 * socket is created and while it is used. Failures to start, create, bind, listen or connect are
 * thrown as std::runtime_error, and a socket already opened by then is closed by its destructor.
 */
#include "boardsim/Net.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace boardsim {

WinsockSession::WinsockSession()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
}

// Balances the one successful WSAStartup; if the constructor throws, this does not run.
WinsockSession::~WinsockSession()
{
    WSACleanup();
}

Socket& Socket::operator=(Socket&& other) noexcept
{
    // Without this check, self-assignment would close the socket it is meant to keep.
    if (this != &other) {
        close();
        m_handle = other.release();
    }
    return *this;
}

SOCKET Socket::release()
{
    const SOCKET handle = m_handle;
    m_handle = INVALID_SOCKET;
    return handle;
}

void Socket::closeGracefully()
{
    if (valid())
        shutdown(m_handle, SD_SEND);
    close();
}

void Socket::close()
{
    // release() clears the handle first, so calling close() again does nothing and the handle is
    // not closed twice.
    if (valid())
        closesocket(release());
}

namespace {

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address must be in network byte order.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Socket newStreamSocket()
{
    Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!socket.valid())
        throw std::runtime_error("socket failed");
    return socket;
}

} // namespace

Socket listenOnLoopback(uint16_t port)
{
    Socket socket = newStreamSocket();
    const sockaddr_in address = loopback(port);
    if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket.get(), SOMAXCONN) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    return socket;
}

Socket connectToLoopback(uint16_t port)
{
    Socket socket = newStreamSocket();
    const sockaddr_in address = loopback(port);
    if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    return socket;
}

// After listening on port 0, this tells which port the system chose.
uint16_t localPort(const Socket& socket)
{
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("getsockname failed");
    return ntohs(address.sin_port);
}

void setNonBlocking(const Socket& socket)
{
    u_long on = 1;
    ioctlsocket(socket.get(), FIONBIO, &on);
}

// Returns one line per call, so call it until it gives nothing. From "a\r\nb" it returns "a" and
// keeps "b" until its '\n' arrives.
std::optional<std::string> LineBuffer::nextLine()
{
    const size_t end = m_text.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = m_text.substr(0, end);
    m_text.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace boardsim
