// The shared classes' log: one line per call, appended to a file in the application data folder.
#pragma once

#include <string>

namespace cmn {

// The file's name in the application data folder.
inline constexpr const char* kLogFileName = "SharedClasses.log";
// A log that grows past this many bytes starts again from empty.
inline constexpr unsigned long kLogFileLimit = 1024 * 1024;

// Appends "<local time> [<process id>] <line>" in UTF-8 with a line end, and sends the line to
// the debugger output. Never throws: a line that cannot be written is lost.
void Log(const wchar_t* line);

// The log file's full path (ANSI code page); throws as getKavrelApplicationDataFolderPath.
std::string getLogFilePath();

} // namespace cmn
