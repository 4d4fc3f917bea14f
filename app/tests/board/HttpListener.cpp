/*
 * Serves one fixed text over HTTP from a background thread that lives as long as the object. The
 * constructor opens the socket before it starts the thread, and the destructor closes it to end
 * the thread. Clients are answered one after another.
 */
#include <winsock2.h>

#include "HttpListener.h"

namespace appkavreltest {

HttpListener::HttpListener(std::string path, std::string body) : path(std::move(path)), body(std::move(body))
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listening = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const SOCKET server = listening;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname below reads which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(server, 8);
    // Started last, because serve uses the listening socket at once.
    thread = std::thread([this] { serve(); });
}

HttpListener::~HttpListener()
{
    // Closing the socket makes the waiting accept fail, which ends serve; WSACleanup must wait
    // until the thread is done.
    closesocket(static_cast<SOCKET>(listening));
    thread.join();
    WSACleanup();
}

void HttpListener::serve()
{
    for (;;) {
        SOCKET client = accept(static_cast<SOCKET>(listening), nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        std::string request;
        char chunk[1024];
        // Reads up to the blank line that ends the headers, which may arrive in several chunks.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            request.append(chunk, static_cast<size_t>(got));
        }
        // Counts 404 answers too, and before the reply goes out.
        ++served;
        // The trailing space makes the path match whole: "/a" does not answer "/ab".
        const bool found = request.rfind("GET " + path + " ", 0) == 0;
        const std::string answer = found ? body : std::string("<html>missing</html>");
        const std::string reply = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                  "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(answer.size()) +
                                  "\r\nConnection: close\r\n\r\n" + answer;
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

} // namespace appkavreltest
