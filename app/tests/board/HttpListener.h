// A small HTTP server of the test's own on the loopback address: GET of the one published path
// answers its body with 200, anything else 404. Ends with the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace appkavreltest {

class HttpListener {
public:
    HttpListener(std::string path, std::string body);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // "http://127.0.0.1:<port>"
    std::string server() const { return "http://127.0.0.1:" + std::to_string(port); }
    int requests() const { return served; }

private:
    void serve();

    std::string path;
    std::string body;
    uintptr_t listening;  // the SOCKET
    int port = 0;
    std::atomic<int> served{0};
    std::thread thread;
};

} // namespace appkavreltest
