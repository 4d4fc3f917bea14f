// Helpers of the core server's tests: registry reads, the server exe and its processes.
#pragma once

#include "ClassesRegistry.h"

#include <windows.h>

#include <optional>
#include <string>

namespace servertest {

// A text value (the default value when name is null), or nothing when key or value is missing.
using kvtest::registryKeyExists;
using kvtest::registryText;

// The full path of CKavrel.exe, next to the test executable.
std::wstring serverPath();

// A started process, asked to quit (if still running) and closed when the holder goes.
class ServerProcess {
public:
    // Runs the server with the text after the program's quoted path as its command line.
    explicit ServerProcess(const std::wstring& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The exit code, or nothing when the process still runs after timeoutMs.
    std::optional<DWORD> waitForExit(DWORD timeoutMs);

private:
    PROCESS_INFORMATION m_process{};
};

// The full path of a program next to the test executable.
std::wstring besideTestProgram(const wchar_t* program);

// A test client program (next to the test executable) started with the arguments; killed (if
// still running) and closed when the holder goes.
class ClientProcess {
public:
    ClientProcess(const wchar_t* program, const std::wstring& arguments);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return m_process.hProcess != nullptr; }
    DWORD pid() const { return m_process.dwProcessId; }
    // The exit code, or nothing when the process is not started or still runs after timeoutMs.
    std::optional<DWORD> waitForExit(DWORD timeoutMs);
    void kill();

private:
    PROCESS_INFORMATION m_process{};
};

// Opens the newest running CKavrel.exe for waiting; null when none runs.
HANDLE openNewestServer();
// Waits (a while) until no CKavrel.exe runs, so that the next activation starts one with this
// process's environment.
void waitUntilNoServerRuns();

// The thread's error information: its GUID and description.
struct ErrorInfo {
    GUID guid = GUID_NULL;
    std::wstring description;
};
std::optional<ErrorInfo> takeErrorInfo();

// Registers the type library embedded in the test executable once per process.
void registerTestTypeLib();

} // namespace servertest
