// For tests: a boardsim.exe of its own (started from the test program's folder on free
// loopback ports, ended when the object goes or the test program ends) and its control channel.
#pragma once

#include "boardsim/Net.h"

#include <string>

namespace boardsim {

// The running program's folder, with its trailing separator: where the build puts every binary.
std::wstring programFolder();

// A Windows handle closed when it goes.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(other.release()) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE release()
    {
        const HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void reset(HANDLE handle = nullptr)
    {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

class BoardSimProcess {
public:
    BoardSimProcess();
    ~BoardSimProcess();
    BoardSimProcess(const BoardSimProcess&) = delete;
    BoardSimProcess& operator=(const BoardSimProcess&) = delete;

    uint16_t dataPort() const { return m_dataPort; }
    uint16_t controlPort() const { return m_controlPort; }

    // One control command; returns the reply line ("ok ...", "error ...").
    std::string command(const std::string& line);
    // The reply's data after "ok "; throws std::runtime_error on an error reply.
    std::string query(const std::string& line);

private:
    // Starts the simulator in the job; returns the read end of its standard output.
    OwnedHandle start();
    static std::string readReadyLine(HANDLE output);

    WinsockSession m_winsock;
    OwnedHandle m_job;       // closing it ends the simulator
    OwnedHandle m_process;
    uint16_t m_dataPort = 0;
    uint16_t m_controlPort = 0;
    Socket m_control;
    LineBuffer m_replies;
};

} // namespace boardsim
