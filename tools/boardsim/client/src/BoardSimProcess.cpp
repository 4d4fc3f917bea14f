/*
 * Runs a boardsim.exe for a test and talks to it over one control connection. The constructor
 * calls start(), reads the ready line from the pipe start() returns, and only then connects: both
 * ports are requested as 0, so their numbers are known only from that line. command() and query()
 * share the socket and the buffer of unread reply bytes. The destructor asks for a quit and waits
 * before the members close.
 */
#include "boardsim/BoardSimProcess.h"

#include "boardsim/ControlLine.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace boardsim {

namespace {

constexpr DWORD quitWaitMs = 5000;
constexpr ULONGLONG startWaitMs = 30000;
// Under a loaded Wine a process start can fail now and then; later tries usually succeed.
constexpr int startTries = 5;
constexpr DWORD startRetryMs = 200;

} // namespace

std::wstring programFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    // A result equal to the buffer size means the path was cut short, so the buffer doubles (260,
    // 520, ...) until the path and its terminator fit.
    while (GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())) >= path.size())
        path.resize(path.size() * 2);
    std::wstring text(path.data());
    // Without a separator, npos + 1 wraps to 0 and the folder comes out empty.
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

BoardSimProcess::BoardSimProcess()
{
    const OwnedHandle output = start();
    const std::string ready = readReadyLine(output.get());
    unsigned data = 0;
    unsigned control = 0;
    // An empty line, from a time-out or an early exit, also fails here, since fewer than two
    // numbers are read.
    if (std::sscanf(ready.c_str(), "boardsim ready data=%u control=%u", &data, &control) != 2)
        throw std::runtime_error("boardsim.exe did not start: " + ready);
    m_dataPort = static_cast<uint16_t>(data);
    m_controlPort = static_cast<uint16_t>(control);
    m_control = connectToLoopback(m_controlPort);
}

BoardSimProcess::~BoardSimProcess()
{
    const std::string quit = "quit\n";
    send(m_control.get(), quit.data(), static_cast<int>(quit.size()), 0);
    // The members are destroyed after this wait, so closing the job kills only a simulator that
    // has not quit within 5 seconds.
    WaitForSingleObject(m_process.get(), quitWaitMs);
}

OwnedHandle BoardSimProcess::start()
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        throw std::runtime_error("CreatePipe failed");
    OwnedHandle reader(readEnd);
    // Goes when start() returns, so this process keeps no write end open and PeekNamedPipe can
    // fail once the simulator has gone.
    OwnedHandle writer(writeEnd);
    // CreatePipe made both ends inheritable; the simulator needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    m_job.reset(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(m_job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = programFolder() + L"boardsim.exe";
    // CreateProcessW may write to its command line, so this is a modifiable string.
    std::wstring commandLine = L"\"" + program + L"\" --data-port 0 --control-port 0";
    PROCESS_INFORMATION process{};
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < startTries; ++attempt) {
        if (attempt > 0)
            Sleep(startRetryMs);
        // Suspended, so the simulator runs no code until it is in the job. TRUE lets it inherit
        // the pipe's write end.
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                           nullptr, &startup, &process)) {
            // Clears the error of an earlier failed try, which would otherwise be thrown below.
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("cannot start boardsim.exe (error " + std::to_string(error) + ")");
    m_process.reset(process.hProcess);
    const OwnedHandle thread(process.hThread);
    AssignProcessToJobObject(m_job.get(), process.hProcess);
    ResumeThread(process.hThread);
    return OwnedHandle(reader.release());
}

std::string BoardSimProcess::readReadyLine(HANDLE output)
{
    // Polled, so a simulator that never gets ready fails the test instead of hanging it.
    const ULONGLONG deadline = GetTickCount64() + startWaitMs;
    std::string line;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr))
            break;   // the simulator has gone
        if (available == 0) {
            if (GetTickCount64() > deadline)
                break;
            Sleep(5);
            continue;
        }
        char c;
        DWORD read = 0;
        // At least one byte is waiting, so this read does not block. The newline ends the line and
        // is not kept.
        if (!ReadFile(output, &c, 1, &read, nullptr) || read != 1 || c == '\n')
            break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string BoardSimProcess::command(const std::string& line)
{
    return exchangeControlLine(m_control, m_replies, line);
}

std::string BoardSimProcess::query(const std::string& line)
{
    const std::string reply = command(line);
    // A bare "ok" has no data; "ok 12 34" below gives "12 34".
    if (reply == "ok")
        return {};
    if (reply.rfind("ok ", 0) == 0)
        return reply.substr(3);
    throw std::runtime_error(line + ": " + reply);
}

} // namespace boardsim
