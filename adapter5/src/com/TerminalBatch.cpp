// Batch files of the terminal language and of the legacy batch language, and the legacy
// language's commands.
#include "com/TerminalEngine.h"

#include "support/ExpandFilename.h"
#include "terminal/LineScanner.h"

#include "ncl/Time.h"

#include <cstdio>

namespace Kavrel {

using namespace terminal;

namespace {

constexpr std::size_t kBatchNameCapacity = 2048;

// unique_ptr calls this only for a non-null pointer, so a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The batch file's folder for the relative names of its lines, for as long as it runs.
class BatchFolder {
public:
    BatchFolder(std::vector<std::string>& folders, const std::string& path) : m_folders(folders)
    {
        const std::size_t slash = path.find_last_of("\\/");
        // "C:\jobs\a.txt" pushes "C:\jobs", and a path without a separator pushes ".". Nested
        // batches stack up, so the last entry belongs to the innermost one.
        m_folders.push_back(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
    }
    // Pops on every way out of the batch, exceptions included, which keeps pushes and pops paired.
    // Copying is disabled because a copy would pop a second time.
    ~BatchFolder() { m_folders.pop_back(); }
    BatchFolder(const BatchFolder&) = delete;
    BatchFolder& operator=(const BatchFolder&) = delete;

private:
    std::vector<std::string>& m_folders;
};

// The next line without its line end; false at the end of the file or on a read error.
bool readLine(std::FILE* file, std::string& line)
{
    line.clear();
    char piece[2048];
    bool any = false;
    // fgets delivers at most 2047 characters at a time, so longer lines are joined here. A line of
    // 5000 characters including its line end takes pieces of 2047, 2047 and 906.
    while (std::fgets(piece, sizeof piece, file)) {
        any = true;
        line += piece;
        if (!line.empty() && line.back() == '\n')
            return true;
    }
    // A last line without a line end still counts, but text cut short by a read error does not.
    return any && !std::ferror(file);
}

std::string withBlanksForLineEnds(std::string text)
{
    // The line end becomes a trailing blank and is not removed, so the text keeps its length.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

bool CTerminalEngine::batch(const char* rest)
{
    return runBatch(rest, false);
}

bool CTerminalEngine::oldBatch(const char* rest)
{
    return runBatch(rest, true);
}

bool CTerminalEngine::runBatch(const char* rest, bool legacy)
{
    const char* command = legacy ? "OldBatch" : "Batch";
    std::string name;
    if (!readToken(rest, kBatchNameCapacity, name)) {
        print("Syntax error: %s filename\r\n", command);
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    // The path is worked out before the batch's own folder is pushed, so that folder plays no part
    // in finding the batch file itself.
    const std::string path = absolutePath(expandFilename(name));
    const FileHandle file(std::fopen(path.c_str(), "rt"));
    if (!file) {
        print("Failed to open file.\r\n");
        return false;
    }
    const BatchFolder folder(m_batchFolders, path);
    const double start = ncl::secondsNow();
    int lineNumber = 1;
    bool failedLine = false;
    std::string line;
    while (readLine(file.get(), line)) {
        const std::string shown = withBlanksForLineEnds(line);
        if (m_echo)
            print("%s\r\n", shown.c_str());
        // The legacy interpreter gets the raw line with its line end, the current one gets the
        // text with blanks.
        const bool succeeded = legacy ? executeLegacyLine(line.c_str()) : executeLine(shown.c_str());
        if (!succeeded) {
            failedLine = true;
            break;
        }
        ++lineNumber;
    }
    // A read error fails the batch as a failing line does: its later lines did not run.
    const bool readError = !failedLine && std::ferror(file.get());
    const double elapsed = ncl::secondsNow() - start;
    if (failedLine)
        print("Error executing batch file at line %d.\r\n", lineNumber);
    else if (readError)
        print("Error reading from the batch file.\r\n");
    // Printed for failed batches too, as long as they ran for more than one second.
    if (elapsed > 1.0)
        print("Execution time: %.2fs\r\n", elapsed);
    if (failedLine || readError)
        return false;
    print("%s: Command Successful.\r\n", command);
    return true;
}

bool CTerminalEngine::legacyFlashGetCrc(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    // Has no line end, so the outcome printed next completes the same line.
    print("Calculating CRC...");
    return reported(
        " Failed.\r\n",
        [&] {
            const std::uint32_t crc = m_engine->flashCrc(0, 0x20000);
            print(" Done. CRC: 0x%04lX\r\n", static_cast<unsigned long>(crc));
            return true;
        },
        "Failed.\r\n");
}

// Ignores its arguments and fails in every case, so the command counts as failed and not as
// skipped.
bool CTerminalEngine::legacyFlashReadAll(const char*)
{
    print("This function is not implemented. Use FLASHBlockRead instead.\r\n");
    return false;
}

bool CTerminalEngine::legacyFlashVerify(const char*)
{
    print("This function is not implemented. Use FLASHGetCRC instead.\r\n");
    return false;
}

bool CTerminalEngine::legacyDelay(const char* rest)
{
    std::uint32_t millis = 0;
    if (!readNumber(rest, millis)) {
        print("Syntax error: Delay millis\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    // Dividing as double keeps fractions of a second: 1500 gives 1.5. Unlike delay, success prints
    // nothing.
    ncl::sleepSeconds(static_cast<double>(millis) / 1000.0);
    return true;
}

// The switcher commands map crosswise to the engine: on calls debugOff, and off calls debugOn.
// Keep the two in step when changing either.
bool CTerminalEngine::legacySwitcherOn(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    return reported("Failed to execute command.\r\n", [&] {
        m_engine->debugOff();
        return true;
    });
}

bool CTerminalEngine::legacySwitcherOff(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    return reported("Failed to execute command.\r\n", [&] {
        m_engine->debugOn();
        return true;
    });
}

// Accepted without any effect. Only text after the command makes it fail.
bool CTerminalEngine::legacyI2c(const char* rest)
{
    return requireLineEnd(rest);
}

bool CTerminalEngine::legacyRun(const char* rest)
{
    std::uint32_t address = 0;
    if (!readNumber(rest, address)) {
        print("Syntax Error: Run address\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    return reported("Failed to execute command.\r\n", [&] {
        m_engine->runCode(address);
        return true;
    });
}

} // namespace Kavrel
