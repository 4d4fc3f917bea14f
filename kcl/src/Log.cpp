/*
 * Sends trace and error messages to the single current log of the process, with logs that write to
 * a file and to the Windows debugger. A message goes from Log::trace or Log::error to dispatch,
 * which checks its severity against the log's level under one global lock and then calls the log's
 * write method. The file and debugger logs become current at the end of their constructors and
 * stop at the start of their destructors, so no message meets a half-built object.
 */
#include "kcl/Log.h"

#include "kcl/Exception.h"
#include "kcl/PreciseTime.h"
#include "kcl/FormatText.h"

#include <ztk/mutex.h>
#include <ztk/single_lock.h>

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <string>
#include <sys/stat.h>

namespace kcl {
namespace {

std::atomic<Log*> g_currentLog{nullptr};

ztk::mutex& globalLogLock()
{
    static ztk::mutex lock;
    return lock;
}

// Made during static initialisation, before any log of the deliverable can exist.
[[maybe_unused]] ztk::mutex& g_globalLogLockAtStart = globalLogLock();

// Level 3 passes severities 3 and above; a level outside 1 to 5, such as 0, switches the output
// off altogether.
bool letsThrough(int level, int severity)
{
    return level >= 1 && level <= 5 && severity >= level;
}

template <typename Char>
void dispatch(int severity, const Char* text, bool isError)
{
    // Cheap way out for deliverables that never open a log.
    if (!g_currentLog.load())
        return;
    // The log may have gone since the first look, so the pointer is read again under the lock,
    // which is held through the write so that stopBeingCurrent waits for it.
    ztk::single_lock guard(globalLogLock(), true);
    Log* log = g_currentLog.load();
    if (!log)
        return;
    if (isError) {
        if (letsThrough(log->errorLevel(), severity))
            log->writeError(text, severity);
    } else if (letsThrough(log->traceLevel(), severity)) {
        log->writeTrace(text, severity);
    }
}

// Gives the first half of the level note and opens the bracket that traceLevelText closes: error
// level 3 with trace level 0 reads "(medium or higher severity errors, no trace messages)".
const wchar_t* errorLevelText(int level)
{
    switch (level) {
    case 1: return L"(all error messages, ";
    case 2: return L"(medium-low or higher severity errors, ";
    case 3: return L"(medium or higher severity errors, ";
    case 4: return L"(medium-high or higher severity errors, ";
    case 5: return L"(high severity errors, ";
    default: return L"(no error messages, ";
    }
}

const wchar_t* traceLevelText(int level)
{
    switch (level) {
    case 1: return L"all trace messages)";
    case 2: return L"medium-low or higher severity trace)";
    case 3: return L"medium or higher severity trace)";
    case 4: return L"medium-high or higher severity trace)";
    case 5: return L"high severity trace)";
    default: return L"no trace messages)";
    }
}

// Room for the time stamp of a line.
constexpr std::size_t kStampChars = 64;

// One log line: "%f: %s\n" with the precise time and the text, flushed at once.
void writeLine(std::FILE* stream, const wchar_t* text)
{
    if (!stream)
        return;
    // The stamp is made before anything is written, so if getPreciseTime throws, no partial line
    // is left in the stream.
    const std::wstring stamp = detail::formatCut(kStampChars, L"%f: ", getPreciseTime());
    std::fputws(stamp.c_str(), stream);
    std::fputws(text ? text : L"", stream);
    std::fputws(L"\n", stream);
    std::fflush(stream);
}

void writeLine(std::FILE* stream, const char* text)
{
    if (!stream)
        return;
    const std::string stamp = detail::formatCut(kStampChars, "%f: ", getPreciseTime());
    std::fputs(stamp.c_str(), stream);
    std::fputs(text ? text : "", stream);
    std::fputs("\n", stream);
    std::fflush(stream);
}

} // namespace

Log::Log(int level) : Log(level, level) {}

Log::Log(int errorLevel, int traceLevel) : Log(errorLevel, traceLevel, Deferred{})
{
    makeCurrent();
}

Log::Log(int errorLevel, int traceLevel, Deferred) : m_errorLevel(errorLevel), m_traceLevel(traceLevel) {}

Log::~Log()
{
    stopBeingCurrent();
}

void Log::makeCurrent()
{
    ztk::single_lock guard(globalLogLock(), true);
    g_currentLog.store(this);
}

void Log::stopBeingCurrent()
{
    ztk::single_lock guard(globalLogLock(), true);
    // Clears the pointer only if it still names this log, so an older log going away does not
    // silence its successor. The local copy is needed because a failed exchange overwrites its
    // first argument.
    Log* self = this;
    g_currentLog.compare_exchange_strong(self, nullptr);
}

bool Log::traces(int severity)
{
    if (!g_currentLog.load())
        return false;
    ztk::single_lock guard(globalLogLock(), true);
    const Log* log = g_currentLog.load();
    return log && letsThrough(log->traceLevel(), severity);
}

void Log::trace(int severity, const wchar_t* text) { dispatch(severity, text, false); }
void Log::trace(int severity, const char* text) { dispatch(severity, text, false); }
void Log::error(int severity, const wchar_t* text) { dispatch(severity, text, true); }
void Log::error(int severity, const char* text) { dispatch(severity, text, true); }

FileLog::FileLog(const wchar_t* fileName, int level) : FileLog(fileName, level, level) {}

FileLog::FileLog(const wchar_t* fileName, int errorLevel, int traceLevel)
    : Log(errorLevel, traceLevel, Deferred{})
{
    open(fileName);
    try {
        writeOpeningLine();
    } catch (...) {
        // The destructor does not run when this constructor throws, so the stream is closed here.
        std::fclose(m_stream);
        throw;
    }
    makeCurrent();
}

FileLog::~FileLog()
{
    // No other thread may reach the stream once it is closed.
    stopBeingCurrent();
    writeLine(m_stream, L"Log stopped.");
    std::fclose(m_stream);
}

void FileLog::open(const wchar_t* fileName)
{
    int handle = -1;
    // Appends to an existing file or creates a new one; while it is open, others may read it but
    // are denied write access.
    if (_wsopen_s(&handle, fileName, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT, _SH_DENYWR,
                  _S_IREAD | _S_IWRITE) != 0 || handle < 0)
        throw Exception::cLibraryError();
    m_stream = _wfdopen(handle, L"a+t");
    if (!m_stream) {
        // Only a successful _wfdopen hands the descriptor over to the stream; here it still has to
        // be closed by itself.
        _close(handle);
        throw Exception::cLibraryError();
    }
}

void FileLog::writeOpeningLine()
{
    const __time64_t now = _time64(nullptr);
    std::wstring line;
    if (const wchar_t* stamp = _wctime64(&now)) {
        line = stamp;
        // _wctime64 ends its text with a newline, which would split the opening line in two.
        if (!line.empty() && line.back() == L'\n')
            line.pop_back();
    }
    line += L" Log started ";
    line += errorLevelText(errorLevel());
    line += traceLevelText(traceLevel());
    // Calls writeTrace directly rather than through dispatch, so the opening line appears even
    // when the trace level is off.
    writeTrace(line.c_str(), 5);
}

void FileLog::writeTrace(const char* text, int) { writeLine(m_stream, text); }
void FileLog::writeTrace(const wchar_t* text, int) { writeLine(m_stream, text); }
void FileLog::writeError(const char* text, int) { writeLine(m_stream, text); }
void FileLog::writeError(const wchar_t* text, int) { writeLine(m_stream, text); }

WindowsDebuggerLog::WindowsDebuggerLog() : Log(1, 1, Deferred{})
{
    makeCurrent();
}

WindowsDebuggerLog::~WindowsDebuggerLog()
{
    stopBeingCurrent();
}

void WindowsDebuggerLog::writeTrace(const char* text, int)
{
    OutputDebugStringA("KAVREL TRACE : ");
    OutputDebugStringA(text ? text : "");
    OutputDebugStringA("\n");
}

void WindowsDebuggerLog::writeTrace(const wchar_t* text, int)
{
    OutputDebugStringW(L"KAVREL TRACE : ");
    OutputDebugStringW(text ? text : L"");
    OutputDebugStringW(L"\n");
}

// Errors carry the same prefix as traces.
void WindowsDebuggerLog::writeError(const char* text, int severity) { writeTrace(text, severity); }
void WindowsDebuggerLog::writeError(const wchar_t* text, int severity) { writeTrace(text, severity); }

} // namespace kcl
