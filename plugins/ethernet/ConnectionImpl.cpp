#include "ConnectionImpl.h"

#include "WaitTime.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace CKavrel {

namespace {

using Lock = std::lock_guard<std::timed_mutex>;

constexpr size_t addressBufferSize = 2048;
// A silent endpoint must not hold a connect for the system's whole retry time.
constexpr long connectTimeoutSeconds = 10;

std::string narrowAddress(const std::wstring& address)
{
    char buffer[addressBufferSize];
    const size_t length = std::wcstombs(buffer, address.c_str(), sizeof buffer);
    if (length == static_cast<size_t>(-1) || length >= sizeof buffer)
        throw ConnectionImpl::ConnectionImplException("invalid address: not an 8-bit text");
    return std::string(buffer, length);
}

// The first IPv4 address of a host name.
in_addr resolve(const std::string& host, const std::string& port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &results) != 0)
        throw ConnectionImpl::ConnectionImplException("invalid address: " + host);
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(results, freeaddrinfo);
    if (results == nullptr || results->ai_addr == nullptr)
        throw ConnectionImpl::ConnectionImplException("invalid url: " + host);
    const in_addr found = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    const char* text = inet_ntoa(found);
    if (text == nullptr || inet_addr(text) == INADDR_NONE)
        throw ConnectionImpl::ConnectionImplException("invalid url: " + host);
    in_addr address;
    address.s_addr = inet_addr(text);
    return address;
}

in_addr endpointAddress(const std::string& host, const std::string& port)
{
    in_addr address;
    address.s_addr = inet_addr(host.c_str());
    if (address.s_addr != INADDR_NONE)
        return address;
    return resolve(host, port);
}

void throwLastSocketError()
{
    throw ConnectionImpl::SocketException(WSAGetLastError());
}

// Connects without blocking beyond the connect time-out; the socket stays non-blocking, so
// sends and receives wait only in their own selects.
void connectWithin(SOCKET socket, const sockaddr_in& endpoint)
{
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        throwLastSocketError();
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) == 0)
        return;
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        throwLastSocketError();
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval wait{connectTimeoutSeconds, 0};
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready == SOCKET_ERROR)
        throwLastSocketError();
    if (ready == 0)
        throw ConnectionImpl::SocketException(WSAETIMEDOUT);
    int error = 0;
    int length = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        throwLastSocketError();
    if (error != 0)
        throw ConnectionImpl::SocketException(error);
}

enum class Direction { Read, Write };

// Waits until the socket can move bytes in the direction, at most the time-out; false when the
// time ran out.
bool waitReady(SOCKET socket, Direction direction, int timeoutMs)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    timeval wait = waitTimeFor(timeoutMs);
    const int count = direction == Direction::Read ? select(0, &ready, nullptr, nullptr, &wait)
                                                   : select(0, nullptr, &ready, nullptr, &wait);
    if (count == SOCKET_ERROR)
        throwLastSocketError();
    return count != 0;
}

} // namespace

std::wstring ConnectionImpl::address()
{
    Lock hold(m_lock);
    return m_address;
}

void ConnectionImpl::setAddress(const std::wstring& address)
{
    Lock hold(m_lock);
    m_address = address;
}

uint16_t ConnectionImpl::port()
{
    Lock hold(m_lock);
    return m_port;
}

void ConnectionImpl::setPort(uint16_t port)
{
    Lock hold(m_lock);
    m_port = port;
}

void ConnectionImpl::connect()
{
    Lock hold(m_lock);
    if (m_connected)
        return;
    const std::string port = std::to_string(m_port);
    const std::string host = narrowAddress(m_address);
    auto socket = std::make_shared<ClientSocket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!socket->valid())
        throwLastSocketError();
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr = endpointAddress(host, port);
    endpoint.sin_port = htons(m_port);
    connectWithin(socket->get(), endpoint);
    m_socket = std::move(socket);
    m_connected = true;
}

void ConnectionImpl::disconnect()
{
    Lock hold(m_lock);
    if (!m_connected)
        return;
    // Wakes a transfer still waiting on the socket; the last holder closes it.
    shutdown(m_socket->get(), SD_BOTH);
    m_socket.reset();
    m_connected = false;
}

std::shared_ptr<ClientSocket> ConnectionImpl::connectedSocket()
{
    Lock hold(m_lock);
    if (!m_connected)
        throw SocketException(WSAENOTCONN);
    return m_socket;
}

void ConnectionImpl::write(const uint8_t* data, int length, int timeoutMs)
{
    const std::shared_ptr<ClientSocket> socket = connectedSocket();
    int sent = 0;
    bool wait = false;
    while (sent < length) {
        if (wait && !waitReady(socket->get(), Direction::Write, timeoutMs))
            throw TimeoutException();
        const int count = send(socket->get(), reinterpret_cast<const char*>(data + sent), length - sent, 0);
        if (count == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) {
                wait = true;
                continue;
            }
            throwLastSocketError();
        }
        wait = false;
        sent += count;
    }
    socket->written() = true;
}

int ConnectionImpl::receive(ClientSocket& socket, uint8_t* data, int wanted)
{
    if (wanted >= ReadAhead::kChunk)
        return recv(socket.get(), reinterpret_cast<char*>(data), wanted, 0);
    // Whatever has come, up to a chunk: the surplus waits for the next reads.
    uint8_t chunk[ReadAhead::kChunk];
    const int count = recv(socket.get(), reinterpret_cast<char*>(chunk), ReadAhead::kChunk, 0);
    if (count <= 0)
        return count;
    const int used = std::min(count, wanted);
    std::memcpy(data, chunk, static_cast<size_t>(used));
    socket.ahead().keep(chunk + used, count - used);
    return used;
}

bool ConnectionImpl::read(uint8_t* data, int length, int* received, int timeoutMs)
{
    const std::shared_ptr<ClientSocket> socket = connectedSocket();
    *received = socket->ahead().take(data, length);
    // Right after a request its answer is still on its way: a receive now would only fail.
    bool wait = socket->written().exchange(false) && *received < length && timeoutMs != 0;
    while (*received < length) {
        // A time-out of 0 asks once: the receive that would have blocked was that.
        if (wait && (timeoutMs == 0 || !waitReady(socket->get(), Direction::Read, timeoutMs)))
            return false;
        const int count = receive(*socket, data + *received, length - *received);
        if (count == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) {
                wait = true;
                continue;
            }
            throwLastSocketError();
        }
        wait = false;
        // The peer has closed: nothing more will come, so the read must not wait again.
        if (count == 0)
            throw SocketException(WSAECONNRESET);
        *received += count;
    }
    return true;
}

void ConnectionImpl::checkLink()
{
    std::shared_ptr<ClientSocket> socket;
    {
        std::unique_lock<std::timed_mutex> hold(m_lock, std::try_to_lock);
        if (!hold.owns_lock())
            return;
        if (!m_connected)
            throw SocketException(WSAENOTCONN);
        socket = m_socket;
    }
    if (!socket->ahead().empty())
        return;
    // A peek takes nothing: a close shows only once every byte before it was read.
    char byte = 0;
    const int count = recv(socket->get(), &byte, 1, MSG_PEEK);
    if (count > 0)
        return;
    if (count == 0)
        throw SocketException(WSAECONNRESET);
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        throwLastSocketError();
}

} // namespace CKavrel
