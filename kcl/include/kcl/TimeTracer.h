// Timing of operations: through the current log (TimeTracer) or the debugger output
// (Stopwatch). Each object belongs to one thread.
#pragma once

#include "kcl/NonCopyable.h"

#include <windows.h>

#include <string>

namespace kcl {

class TimeTracer : public NonCopyable {
public:
    TimeTracer();
    virtual ~TimeTracer();

    void restart();
    double elapsedSeconds() const;
    int elapsedMilliseconds() const;
    // Traces "<caption> (<ms> ms)" at the severity and returns the milliseconds; the tracer
    // keeps running from its old start.
    int trace(const wchar_t* caption, int severity) const;

private:
    double m_start;
};

class Stopwatch {
public:
    explicit Stopwatch(const wchar_t* caption = nullptr, bool enabled = true);
    ~Stopwatch();
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

    // Milliseconds since the previous lap; printed only when enabled.
    int lap(const wchar_t* text);
    void restart();
    int lapNumber() const { return m_lapNumber; }

    static void printLap(const wchar_t* text, int lapNumber, int lapMilliseconds, int totalMilliseconds);
    // The text printLap sends: "%s (lap %i: %i ms, accum: %i ms)\n", cut to 1023 characters.
    static std::wstring lapLine(const wchar_t* text, int lapNumber, int lapMilliseconds, int totalMilliseconds);

private:
    std::wstring m_caption;
    DWORD m_startTick;
    DWORD m_lapTick;
    int m_lapNumber;
    bool m_enabled;
};

} // namespace kcl
