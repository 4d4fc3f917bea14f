// A log that keeps what it receives, for checking what reaches the current log.
#pragma once

#include "kcl/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace kcl::testing {

struct LoggedLine {
    bool isError;
    int severity;
    std::wstring text;
};

class RecordingLog : public Log {
public:
    // Current once built, and no longer before its members go: another thread may log meanwhile.
    explicit RecordingLog(int level = 1) : RecordingLog(level, level) {}
    RecordingLog(int errorLevel, int traceLevel) : Log(errorLevel, traceLevel, Deferred{}) { makeCurrent(); }
    ~RecordingLog() override { stopBeingCurrent(); }

    void writeTrace(const char* text, int severity) override { record(false, severity, widened(text)); }
    void writeTrace(const wchar_t* text, int severity) override { record(false, severity, text); }
    void writeError(const char* text, int severity) override { record(true, severity, widened(text)); }
    void writeError(const wchar_t* text, int severity) override { record(true, severity, text); }

    std::vector<LoggedLine> lines()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    static std::wstring widened(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

    void record(bool isError, int severity, std::wstring text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back({isError, severity, std::move(text)});
    }

    std::mutex m_lock;
    std::vector<LoggedLine> m_lines;
};

} // namespace kcl::testing
