#include "ComBridge.h"

#include <cwctype>
#include <stdexcept>

namespace serial_test {

namespace {

constexpr ULONGLONG startWaitMs = 15000;
constexpr ULONGLONG endWaitMs = 30000;

std::string environment(const char* name)
{
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string lowerNarrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text)
        result += static_cast<char>(std::towlower(c));
    return result;
}

bool exists(const std::string& unixPath)
{
    return GetFileAttributesW(windowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string firstLine(const std::string& unixPath)
{
    const HANDLE file = CreateFileW(windowsPath(unixPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                    FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char text[512];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, text, sizeof text, &read, nullptr);
    CloseHandle(file);
    const std::string content(text, ok ? read : 0);
    return content.substr(0, content.find('\n'));
}

// Starts the Unix shell on the script; Wine runs Unix programs through CreateProcess, but
// their process handles tell nothing, so the script reports through its status file.
void startScript(const std::string& arguments)
{
    std::string commandLine = "/bin/sh " KV_COM_BRIDGE_SCRIPT " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("/bin/sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start /bin/sh for the COM bridge");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

std::wstring windowsPath(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

ComBridge::ComBridge(const std::wstring& portName, boardsim::BoardSimProcess& board) : m_board(board)
{
    const std::string prefix = environment("WINEPREFIX");
    if (prefix.empty())
        throw std::runtime_error("WINEPREFIX is not set: COM ports are bridged under Wine only");
    m_link = prefix + "/dosdevices/" + lowerNarrow(portName);
    // In the prefix, which belongs to this build alone.
    m_status = prefix + "/com-bridge-" + lowerNarrow(portName) + ".status";
    DeleteFileW(windowsPath(m_status).c_str());
    startScript(m_link + " " + std::to_string(board.dataPort()) + " " + m_status);
    const ULONGLONG deadline = GetTickCount64() + startWaitMs;
    for (;;) {
        if (exists(m_status)) {
            const std::string status = firstLine(m_status);
            if (status == "ready")
                return;
            if (!status.empty()) {
                DeleteFileW(windowsPath(m_status).c_str());
                throw std::runtime_error("COM bridge: " + status);
            }
        }
        if (GetTickCount64() > deadline)
            throw std::runtime_error("COM bridge: " KV_COM_BRIDGE_SCRIPT " did not get ready");
        Sleep(20);
    }
}

ComBridge::~ComBridge()
{
    try {
        m_board.query("pipe close");
    } catch (const std::exception&) {
        // The simulator has gone, and with it the bridge's connection.
    }
    waitUntilGone();
}

bool ComBridge::waitUntilGone() const
{
    const ULONGLONG deadline = GetTickCount64() + endWaitMs;
    for (;;) {
        // The script removes its status file last. (The link cannot be looked at from here: a
        // path ending in a device name such as "com7" names the device itself.)
        if (!exists(m_status))
            return true;
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
}

} // namespace serial_test
