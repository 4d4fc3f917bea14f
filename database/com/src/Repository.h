// The repository folder and its database files: the chip database XML files and the compiled
// "databases.vod" made from them. Every function that writes a file holds the library mutex.
// Paths are 8-bit text in the ANSI code page.
#pragma once

#include <string>
#include <vector>

namespace dbo {

// "<application data folder>\Repository", created (one level) on the first call.
const std::string& getRepositoryFolder();
// "<repository folder>\databases.vod".
const std::string& getDatabaseFilePath();

// True when the compiled file exists, passes the opening check (format identifier, size word)
// and is not older than any XML file of the folder.
bool isDatabaseUpToDate();

// Compiles every XML file of the folder into the compiled file, which is replaced only by a
// complete file.
void generateDatabase();
// Puts back the last good compiled file, or clears the leftovers, of a process that was killed
// while it replaced the file.
void recoverInterruptedCompile();
// Regenerates unless the compiled file is up to date and its check record vouches for it; a file
// without its record is rebuilt from the XML files (with none, the opening checks it in full).
// The caller holds the library mutex.
void generateDatabaseIfStale();

void removeDatabaseFile();

// Copies the files into the folder under their own names and regenerates. Nothing changes
// when a file is missing or its name would not stay inside the folder.
void installDatabaseFiles(const std::vector<std::string>& paths);

} // namespace dbo
