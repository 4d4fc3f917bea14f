/*
 * Runs the whole server on one thread around select: each round waits for a socket or a due time,
 * accepts and reads, then writes out what the board's pipe has ready. Bytes from the host go into
 * the pipe, and bytes due from it pass through m_unsent to the host's socket. The board's mutex is
 * taken for short blocks around pipe calls and not held during socket calls. It is not recursive,
 * so a method that takes it must not be called with it held.
 */
#include "BoardServer.h"

#include <algorithm>

namespace boardsim {

namespace {

// Upper bound of one select, so a change in the pipe that no socket announces is noticed within
// this time.
constexpr auto longestWait = std::chrono::milliseconds(50);

} // namespace

BoardServer::BoardServer(uint16_t dataPort, uint16_t controlPort)
    : m_control(m_board), m_dataListener(listenOnLoopback(dataPort)),
      m_controlListener(listenOnLoopback(controlPort))
{
    // The flag is tested only at the top of the loop, so the reply to "quit", an empty line, is
    // still sent and the round finishes. The handler keeps this pointer, so the server must stay
    // at its address.
    m_control.add("quit", [this](const ControlInterpreter::Words&) {
        m_quit = true;
        return std::string();
    });
}

void BoardServer::run()
{
    while (!m_quit) {
        // select overwrites both sets, so they are rebuilt for each round.
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(m_dataListener.get(), &readable);
        FD_SET(m_controlListener.get(), &readable);
        bool holding;
        {
            std::lock_guard<std::mutex> hold(m_board.lock());
            // While the pipe holds or its pace allows no bytes, the host's socket is not watched
            // and its data waits in the system's buffers. Reading with an allowance of 0 would
            // make recv return 0, which looks like the host closing.
            holding = m_board.pipe().holding() || m_board.pipe().pace().allowance(Clock::now()) == 0;
        }
        if (m_dataClient.valid() && !holding)
            FD_SET(m_dataClient.get(), &readable);
        // An idle socket is nearly always writable; watching it with nothing to send would make
        // the loop spin.
        if (m_dataClient.valid() && !m_unsent.empty())
            FD_SET(m_dataClient.get(), &writable);
        for (ControlClient& client : m_controlClients)
            FD_SET(client.socket.get(), &readable);

        timeval wait = nextWait();
        if (select(0, &readable, &writable, nullptr, &wait) == SOCKET_ERROR)
            break;
        if (FD_ISSET(m_dataListener.get(), &readable))
            acceptDataClient();
        if (FD_ISSET(m_controlListener.get(), &readable))
            acceptControlClient();
        if (m_dataClient.valid() && FD_ISSET(m_dataClient.get(), &readable))
            readDataClient();
        m_controlClients.remove_if([&](ControlClient& client) {
            return FD_ISSET(client.socket.get(), &readable) && !serveControlClient(client);
        });
        // Runs after a timeout too, because output falls due by time and not by socket activity.
        flushPipe();
    }
}

timeval BoardServer::nextWait()
{
    // Each clamp can only shorten the wait, so the earliest moment wins: output due in 20 ms and
    // pace free in 5 ms give 5 ms. A moment already past gives 0, which makes select poll.
    auto wait = std::chrono::duration_cast<std::chrono::microseconds>(longestWait);
    std::lock_guard<std::mutex> hold(m_board.lock());
    if (const auto due = m_board.pipe().nextDue()) {
        const auto untilDue = std::chrono::duration_cast<std::chrono::microseconds>(*due - Clock::now());
        wait = std::clamp(untilDue, std::chrono::microseconds(0), wait);
    }
    if (const auto allowed = m_board.pipe().pace().nextAllowed(Clock::now())) {
        const auto untilAllowed = std::chrono::duration_cast<std::chrono::microseconds>(*allowed - Clock::now());
        wait = std::clamp(untilAllowed, std::chrono::microseconds(0), wait);
    }
    timeval value;
    value.tv_sec = static_cast<long>(wait.count() / 1000000);
    value.tv_usec = static_cast<long>(wait.count() % 1000000);
    return value;
}

void BoardServer::acceptDataClient()
{
    Socket client(accept(m_dataListener.get(), nullptr, nullptr));
    if (!client.valid())
        return;
    // The old connection ends first, so the pipe sees disconnected and then connected. This call
    // takes the board's lock itself, hence the lock only further down.
    closeDataClient();
    setNonBlocking(client);
    m_dataClient = std::move(client);
    std::lock_guard<std::mutex> hold(m_board.lock());
    m_board.pipe().setConnected(true);
}

void BoardServer::acceptControlClient()
{
    Socket client(accept(m_controlListener.get(), nullptr, nullptr));
    if (client.valid())
        m_controlClients.push_back({std::move(client), {}});
}

void BoardServer::readDataClient()
{
    uint8_t buffer[4096];
    size_t wanted = sizeof buffer;
    {
        std::lock_guard<std::mutex> hold(m_board.lock());
        wanted = std::min(wanted, m_board.pipe().pace().allowance(Clock::now()));
    }
    const int count = recv(m_dataClient.get(), reinterpret_cast<char*>(buffer), static_cast<int>(wanted), 0);
    if (count > 0) {
        std::lock_guard<std::mutex> hold(m_board.lock());
        m_board.pipe().received(buffer, static_cast<size_t>(count));
    } else if (count == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
        // Reached when the host has closed or on a real error; a read that would merely block
        // keeps the connection.
        closeDataClient();
    }
}

bool BoardServer::serveControlClient(ControlClient& client)
{
    char buffer[4096];
    const int count = recv(client.socket.get(), buffer, sizeof buffer, 0);
    if (count <= 0)
        return false;
    client.input.append(buffer, static_cast<size_t>(count));
    // One recv may bring half a line or several lines; an unfinished one stays in the client's
    // buffer for the next round.
    while (const auto line = client.input.nextLine()) {
        const std::string reply = m_control.execute(*line) + "\n";
        send(client.socket.get(), reply.data(), static_cast<int>(reply.size()), 0);
    }
    return true;
}

void BoardServer::flushPipe()
{
    if (!m_dataClient.valid())
        return;
    bool closing;
    {
        std::lock_guard<std::mutex> hold(m_board.lock());
        const std::vector<uint8_t> due = m_board.pipe().takeDue(Clock::now());
        m_unsent.insert(m_unsent.end(), due.begin(), due.end());
        closing = m_board.pipe().closeRequested();
    }
    while (!m_unsent.empty()) {
        const int sent = send(m_dataClient.get(), reinterpret_cast<const char*>(m_unsent.data()),
                              static_cast<int>(m_unsent.size()), 0);
        // A full socket buffer also ends up here; the rest stays in m_unsent, and run then watches
        // for writability.
        if (sent <= 0)
            break;
        m_unsent.erase(m_unsent.begin(), m_unsent.begin() + sent);
    }
    // A requested close waits until the bytes already taken from the pipe are sent.
    if (closing && m_unsent.empty())
        closeDataClient();
}

void BoardServer::closeDataClient()
{
    if (!m_dataClient.valid())
        return;
    m_dataClient.closeGracefully();
    // Leftover bytes must not reach the next host.
    m_unsent.clear();
    std::lock_guard<std::mutex> hold(m_board.lock());
    m_board.pipe().setConnected(false);
}

} // namespace boardsim
