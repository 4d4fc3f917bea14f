/*
 * Measures elapsed time for diagnostics in two ways. TimeTracer keeps one start time and reports
 * on demand through Log, while Stopwatch counts laps and writes a line per lap to the debugger
 * output, its constructor and destructor adding the first and the last. A disabled Stopwatch still
 * counts and returns its lap times; only the printing is left out.
 */
#include "kcl/TimeTracer.h"

#include "kcl/Conversions.h"
#include "kcl/Log.h"
#include "kcl/PreciseTime.h"
#include "kcl/FormatText.h"


namespace kcl {
namespace {

constexpr std::size_t kLapLineChars = 1024;

} // namespace

TimeTracer::TimeTracer() : m_start(getPreciseTime()) {}

TimeTracer::~TimeTracer() = default;

void TimeTracer::restart()
{
    m_start = getPreciseTime();
}

double TimeTracer::elapsedSeconds() const
{
    return getPreciseTime() - m_start;
}

int TimeTracer::elapsedMilliseconds() const
{
    // Truncates: 1.9996 s gives 1999.
    return static_cast<int>(elapsedSeconds() * 1000);
}

int TimeTracer::trace(const wchar_t* caption, int severity) const
{
    const int milliseconds = elapsedMilliseconds();
    Log::trace(severity, format(L"%s (%d ms)", caption, milliseconds).c_str());
    return milliseconds;
}

Stopwatch::Stopwatch(const wchar_t* caption, bool enabled)
    : m_caption(caption ? caption : L"Stopwatch"), m_startTick(GetTickCount()), m_lapTick(m_startTick),
      m_lapNumber(-1), m_enabled(enabled)
{
    lap(L"Stopwatch started");
}

Stopwatch::~Stopwatch()
{
    lap(L"Stopwatch ended");
}

int Stopwatch::lap(const wchar_t* text)
{
    ++m_lapNumber;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps after about 49.7 days: from
    // 0xFFFFFFFB to 5 it gives 10.
    const int lapMilliseconds = static_cast<int>(now - m_lapTick);
    m_lapTick = now;
    if (m_enabled) {
        const std::wstring lapText = m_caption + L" : " + (text ? text : L"Stopwatch");
        printLap(lapText.c_str(), m_lapNumber, lapMilliseconds, static_cast<int>(now - m_startTick));
    }
    return lapMilliseconds;
}

void Stopwatch::restart()
{
    m_startTick = m_lapTick = GetTickCount();
    // lap increments before it prints, so the start line is lap 0 again.
    m_lapNumber = -1;
    lap(L"Stopwatch started");
}

std::wstring Stopwatch::lapLine(const wchar_t* text, int lapNumber, int lapMilliseconds, int totalMilliseconds)
{
    return detail::formatCut(kLapLineChars, L"%s (lap %i: %i ms, accum: %i ms)\n", text, lapNumber, lapMilliseconds,
                             totalMilliseconds);
}

void Stopwatch::printLap(const wchar_t* text, int lapNumber, int lapMilliseconds, int totalMilliseconds)
{
    OutputDebugStringW(lapLine(text, lapNumber, lapMilliseconds, totalMilliseconds).c_str());
}

} // namespace kcl
