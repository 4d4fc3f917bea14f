/*
 * Starts the server and the test client programs from the test executable's own folder, waits for
 * them, finds running servers and reads COM error information. Both process holders own the
 * process and thread handles that CreateProcessW fills in, and a null process handle counts as not
 * started. They end a running process differently: a client is terminated at once, while a server
 * is first sent WM_QUIT. The handle from openNewestServer belongs to the caller, and
 * waitUntilNoServerRuns calls it again after each wait, since more than one server may be running.
 */
#include "ServerTestSupport.h"

#include <atlbase.h>
#include <atl/AtlRegistrar.h>

#include <tlhelp32.h>

#include <vector>

namespace servertest {

std::wstring besideTestProgram(const wchar_t* program)
{
    std::wstring path = ATL::moduleFileName(nullptr);
    // The + 1 keeps the backslash.
    return path.substr(0, path.find_last_of(L'\\') + 1) + program;
}

std::wstring serverPath()
{
    return besideTestProgram(L"CKavrel.exe");
}

ClientProcess::ClientProcess(const wchar_t* program, const std::wstring& arguments)
{
    // The quotes keep a folder with blanks in one piece, because CreateProcessW takes the program
    // from the command line here. It may also write to that buffer, hence data() of a local
    // string.
    std::wstring command = L"\"" + besideTestProgram(program) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process))
        m_process = PROCESS_INFORMATION{};
}

ClientProcess::~ClientProcess()
{
    if (!m_process.hProcess)
        return;
    kill();
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

std::optional<DWORD> ClientProcess::waitForExit(DWORD timeoutMs)
{
    // A process that never started and one that is still running both give nothing; started()
    // tells them apart.
    if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

void ClientProcess::kill()
{
    // A wait of zero only asks whether the process still runs. TerminateProcess returns before the
    // process is gone, so the second wait gives it up to 10 s.
    if (m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 10000);
    }
}

ServerProcess::ServerProcess(const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + serverPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process);
}

ServerProcess::~ServerProcess()
{
    if (!m_process.hProcess)
        return;
    // A server asked to quit revokes its class objects; one that is killed leaves them
    // registered with COM, and the next activation would be sent to the dead process.
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        // This reaches the server's main thread only if it has a message queue. If the post fails,
        // the wait below runs out and the process is terminated.
        PostThreadMessageW(m_process.dwThreadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

std::optional<DWORD> ServerProcess::waitForExit(DWORD timeoutMs)
{
    if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

HANDLE openNewestServer()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    HANDLE newest = nullptr;
    ULONGLONG newestStart = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"CKavrel.exe") != 0)
            continue;
        // SYNCHRONIZE is for the caller's wait, the query right for GetProcessTimes. A process
        // that has ended since the snapshot, or that may not be opened, is passed over.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        FILETIME created{}, exited{}, kernel{}, user{};
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        const ULONGLONG start = (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
        // At most one candidate handle stays open between rounds: the loser of each comparison is
        // closed here. On equal start times the later entry wins.
        if (!newest || start >= newestStart) {
            if (newest)
                CloseHandle(newest);
            newest = process;
            newestStart = start;
        } else {
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return newest;
}

void waitUntilNoServerRuns()
{
    // Five waits of 20 s bound this to about 100 s; it then returns without reporting that a
    // server still runs.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const HANDLE server = openNewestServer();
        if (!server)
            return;
        WaitForSingleObject(server, 20000);
        CloseHandle(server);
    }
}

std::optional<ErrorInfo> takeErrorInfo()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo also clears the thread's error object, so a second call without a new error
    // gives nothing.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return std::nullopt;
    ErrorInfo result;
    info->GetGUID(&result.guid);
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description)) && description)
        result.description = description;
    SysFreeString(description);
    info->Release();
    return result;
}

void registerTestTypeLib()
{
    // The static is initialised on the first call only, so a failed registration is not tried
    // again.
    static const HRESULT registered = ATL::registerTypeLib(ATL::moduleFileName(nullptr));
    (void)registered;
}

} // namespace servertest
