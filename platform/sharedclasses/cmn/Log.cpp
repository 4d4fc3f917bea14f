/*
 * Turns a wide-character line into a time-stamped UTF-8 record and appends it to the log file,
 * after sending the line to the debugger output. The file is opened and closed for each record, so
 * no handle is held between calls. A mutex keeps this process's threads from mixing their size
 * check, restart and write.
 */
#include "cmn/Log.h"

#include "cmn/ApplicationFolders.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace cmn {

namespace {

std::mutex& logLock()
{
    static std::mutex lock;
    return lock;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // This first call only measures. With an explicit length no terminating null is counted, so
    // the size is exact: a single U+00E9 gives 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string stamp()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, GetCurrentProcessId());
    return text;
}

void append(const std::string& path, const std::string& bytes)
{
    // Append access without general write access puts each write at the current end of the file,
    // even when another process has appended meanwhile.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size{};
    // Checked before the write: a file of exactly 1048576 bytes still takes one more record, and
    // the call after that starts it again.
    const bool tooLarge = GetFileSizeEx(file, &size) && size.QuadPart > static_cast<LONGLONG>(kLogFileLimit);
    if (tooLarge) {
        CloseHandle(file);
        file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

std::string getLogFilePath()
{
    return getKavrelApplicationDataFolderPath() + "\\" + kLogFileName;
}

void Log(const wchar_t* line)
{
    const std::wstring text = line ? line : L"";
    OutputDebugStringW((text + L"\n").c_str());
    try {
        const std::string bytes = stamp() + utf8(text) + "\r\n";
        std::lock_guard<std::mutex> guard(logLock());
        append(getLogFilePath(), bytes);
    } catch (...) {
        // No data folder: the debugger output has the line.
    }
}

} // namespace cmn
