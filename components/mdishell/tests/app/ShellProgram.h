// The shell's main-frame program (mdishell_app.exe) as a test starts it: a start-up scenario
// ("MdiShellApp-<scenario>.ini"), a log that its modules write, a working folder and more
// arguments. Header-only, for the test programs of the shell and of the modules it hosts.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace shelltest {

using Lines = std::vector<std::string>;

// The folder of the running test program (the build's bin folder).
inline std::string binFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

// Polls the condition every 50 ms for at most the given seconds; true once it held.
template <class Condition>
bool waitFor(Condition condition, int seconds = 60)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return false;
}

// The program with its log; ended at the latest by the destructor.
class ShellProgram {
public:
    ShellProgram(const std::string& scenario, const std::string& logPath, const std::string& folder,
                 const std::string& arguments = "")
        : log(logPath)
    {
        DeleteFileA(log.c_str());
        std::string command = "\"" + binFolder() + "\\mdishell_app.exe\" -Scenario " + scenario + " -Log \"" + log + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info) != FALSE;
    }
    ~ShellProgram()
    {
        if (info.hProcess) {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info.hProcess, 99);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    ShellProgram(const ShellProgram&) = delete;
    ShellProgram& operator=(const ShellProgram&) = delete;

    // The visible frame, titled with the application's name; null after a minute without one.
    HWND waitForFrame(const char* title)
    {
        waitFor([&] { return (frame = FindWindowA(nullptr, title)) != nullptr && IsWindowVisible(frame); });
        return frame;
    }
    Lines lines() const
    {
        Lines read;
        std::ifstream stream(log);
        for (std::string line; std::getline(stream, line);)
            read.push_back(line);
        return read;
    }
    size_t mark() const { return lines().size(); }
    // The lines after the mark that begin with prefix.
    Lines after(size_t from, const std::string& prefix) const
    {
        Lines kept;
        const Lines all = lines();
        for (size_t index = from; index < all.size(); ++index)
            if (all[index].rfind(prefix, 0) == 0)
                kept.push_back(all[index]);
        return kept;
    }
    // Posts the command, then waits (30 s at most) until count lines beginning with prefix follow;
    // those lines.
    Lines probe(UINT command, const std::string& prefix, size_t count = 1)
    {
        const size_t from = mark();
        PostMessageA(frame, WM_COMMAND, command, 0);
        waitFor([&] { return after(from, prefix).size() >= count; }, 30);
        return after(from, prefix);
    }
    bool running() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code, STILL_ACTIVE when the program did not end within a minute.
    DWORD waitForExit()
    {
        WaitForSingleObject(info.hProcess, 60000);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
    DWORD closeAndWait()
    {
        PostMessageA(frame, WM_CLOSE, 0, 0);
        return waitForExit();
    }

    bool started = false;
    HWND frame = nullptr;

private:
    std::string log;
    PROCESS_INFORMATION info{};
};

} // namespace shelltest
