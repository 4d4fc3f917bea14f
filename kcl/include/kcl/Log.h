// One current log per deliverable: the last log object constructed receives every text of
// kcl::Log::trace and kcl::Log::error that its thresholds let through.
#pragma once

#include <windows.h>

#include <cstdio>

namespace kcl {

// Severities run from 1 (lowest) to 5. A level of 1 to 5 lets through the texts of at least
// that severity; any other level lets nothing through.
class Log {
public:
    explicit Log(int level);
    Log(int errorLevel, int traceLevel);
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    virtual void writeTrace(const char* text, int severity) = 0;
    virtual void writeTrace(const wchar_t* text, int severity) = 0;
    virtual void writeError(const char* text, int severity) = 0;
    virtual void writeError(const wchar_t* text, int severity) = 0;

    // Hand the text to the current log, if any, under the global log lock.
    static void trace(int severity, const wchar_t* text);
    static void trace(int severity, const char* text);
    static void error(int severity, const wchar_t* text);
    static void error(int severity, const char* text);
    // Whether a trace text of the severity would be written now: callers skip building
    // costly texts that nobody writes.
    static bool traces(int severity);

    int errorLevel() const { return m_errorLevel; }
    int traceLevel() const { return m_traceLevel; }

protected:
    // For logs that become current only once fully built: a log whose own write operations
    // could be called while its constructor or destructor runs would be used half-made.
    struct Deferred {};
    Log(int errorLevel, int traceLevel, Deferred);
    void makeCurrent();
    void stopBeingCurrent();

private:
    int m_errorLevel;
    int m_traceLevel;
};

// Appends time-stamped lines to a file, opened for appending with other writers shut out.
class FileLog : public Log {
public:
    // Throws kcl::Exception "C library error." when the file cannot be opened.
    FileLog(const wchar_t* fileName, int level);
    FileLog(const wchar_t* fileName, int errorLevel, int traceLevel);
    ~FileLog() override;

    void writeTrace(const char* text, int severity) override;
    void writeTrace(const wchar_t* text, int severity) override;
    void writeError(const char* text, int severity) override;
    void writeError(const wchar_t* text, int severity) override;

private:
    void open(const wchar_t* fileName);
    void writeOpeningLine();

    std::FILE* m_stream = nullptr;
};

// Sends "KAVREL TRACE : ", the text and a line end to the debugger output.
class WindowsDebuggerLog : public Log {
public:
    WindowsDebuggerLog();
    ~WindowsDebuggerLog() override;

    void writeTrace(const char* text, int severity) override;
    void writeTrace(const wchar_t* text, int severity) override;
    void writeError(const char* text, int severity) override;
    void writeError(const wchar_t* text, int severity) override;
};

} // namespace kcl
