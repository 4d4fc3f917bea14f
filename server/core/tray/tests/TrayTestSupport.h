// Helpers of the tray tests: a private application data folder, the log settings key, files
// and the message queue.
#pragma once

#include "LogSettings.h"

#include <cmn/ApplicationFolders.h>
#include <cmn/testing/TempFolder.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace traytest {

// The application data folder moved into a fresh temp folder, and no log settings key, for
// the life of the object (also for the server processes started meanwhile).
class LogEnvironment {
public:
    LogEnvironment()
    {
        _putenv_s(cmn::kApplicationDataFolderVariable, m_folder.path().c_str());
        deleteKey();
    }
    ~LogEnvironment()
    {
        deleteKey();
        _putenv_s(cmn::kApplicationDataFolderVariable, "");
    }
    LogEnvironment(const LogEnvironment&) = delete;
    LogEnvironment& operator=(const LogEnvironment&) = delete;

    // "<folder>\Logging\<name>"
    std::wstring logFile(const std::wstring& name = CKavrel::kDefaultLogFileName) const
    {
        return loggingFolder() + name;
    }
    std::wstring loggingFolder() const { return widen(m_folder.path()) + L"\\Logging\\"; }
    std::wstring folder() const { return widen(m_folder.path()); }

    static void deleteKey() { RegDeleteKeyW(HKEY_CURRENT_USER, CKavrel::kLogSettingsKey); }

private:
    static std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    cmn::testing::TempFolder m_folder;
};

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;

    // Up to the first null, if any.
    std::wstring text() const
    {
        std::wstring value(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        return value.substr(0, value.find(L'\0'));
    }
    DWORD number() const { return bytes.size() == sizeof(DWORD) ? *reinterpret_cast<const DWORD*>(bytes.data()) : ~0u; }
};

inline std::optional<RegistryValue> readValue(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CKavrel::kLogSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value;
    DWORD size = 4096;
    value.bytes.resize(size);
    const LONG status = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

inline void writeValue(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, CKavrel::kLogSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

inline void writeText(const wchar_t* name, const std::wstring& text)
{
    writeValue(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline void writeNumber(const wchar_t* name, DWORD number)
{
    writeValue(name, REG_DWORD, &number, sizeof number);
}

// The settings of a user who turned the log on with the given levels.
inline void writeEnabledSettings(DWORD errorLevel, DWORD traceLevel)
{
    writeText(L"Enabled", L"true");
    writeNumber(L"ErrorLevel", errorLevel);
    writeNumber(L"TraceLevel", traceLevel);
}

// The lines of a text file; empty when it cannot be read.
inline std::vector<std::string> fileLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(file);
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Counts the lines that contain `part`.
inline int countLines(const std::vector<std::string>& lines, const std::string& part)
{
    int count = 0;
    for (const auto& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// A top-level window of the process with the class (and the caption, unless null), waiting
// for it at most `timeoutMs` without dispatching messages; null when none showed.
inline HWND findWindowOf(DWORD processId, const wchar_t* className, const wchar_t* caption, DWORD timeoutMs = 20000)
{
    struct Search {
        DWORD processId;
        const wchar_t* className;
        const wchar_t* caption;
        HWND found = nullptr;
    } search{processId, className, caption};
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t text[256] = {};
                if (owner != search.processId || !GetClassNameW(window, text, 256) ||
                    std::wstring(text) != search.className)
                    return TRUE;
                GetWindowTextW(window, text, 256);
                if (search.caption && std::wstring(text) != search.caption)
                    return TRUE;
                search.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount64() >= deadline)
            return search.found;
        Sleep(50);
    }
}

// Dispatches this thread's messages until `done` holds or `timeoutMs` passed; the final state.
inline bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}

} // namespace traytest
