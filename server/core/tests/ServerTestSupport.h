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

// Opens the newest running CKavrel.exe for waiting; null when none runs.
HANDLE openNewestServer();

// The thread's error information: its GUID and description.
struct ErrorInfo {
    GUID guid = GUID_NULL;
    std::wstring description;
};
std::optional<ErrorInfo> takeErrorInfo();

// Registers the type library embedded in the test executable once per process.
void registerTestTypeLib();

} // namespace servertest
