// A database_probe process: a fresh client of the chip database library with its own
// process-wide database, run with a list of steps.
#pragma once

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dbo::testing {

inline std::string probePath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\')) + "\\database_probe.exe";
}

inline std::string quoted(const std::string& argument)
{
    return "\"" + argument + "\"";
}

// One probe process; its output goes to a file, read when it has ended.
class Probe {
public:
    Probe(const std::string& appData, const std::vector<std::string>& steps, const std::string& workFolder,
          const std::string& outputPath, DWORD timeLimitMs = 120000)
        : m_outputPath(outputPath), m_timeLimitMs(timeLimitMs)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        std::string command = quoted(probePath()) + " " + quoted(appData);
        for (const std::string& step : steps)
            command += " " + quoted(step);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        m_started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, workFolder.c_str(),
                                   &startup, &m_process);
        CloseHandle(output);
    }
    ~Probe()
    {
        if (m_started) {
            // Killed means gone: the files are then as the process left them.
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
                TerminateProcess(m_process.hProcess, 3);
                WaitForSingleObject(m_process.hProcess, 10000);
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The probe's lines, once it ended within the limit.
    std::string output() const
    {
        if (!m_started)
            return "probe not started";
        if (WaitForSingleObject(m_process.hProcess, m_timeLimitMs) != WAIT_OBJECT_0)
            return "probe did not end in time";
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        if (code != 0)
            return "probe ended with exit code " + std::to_string(code);
        std::ifstream file(m_outputPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::string lines = text.str();
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
        return lines;
    }

private:
    std::string m_outputPath;
    DWORD m_timeLimitMs;
    PROCESS_INFORMATION m_process{};
    BOOL m_started = FALSE;
};

} // namespace dbo::testing
