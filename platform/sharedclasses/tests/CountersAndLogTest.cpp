/*
 * Exercises the instance counters and the log file through their public calls. The counter tests
 * take snapshots with reported(), which collects what PrintCounters passes to its callback, and
 * compare them as objects come and go. The log tests point the data folder variable at a temporary
 * place, write with cmn::Log and, where a file is expected, read it back with lines(). That
 * variable belongs to the whole process, so it has to be set before the log path is asked for.
 */
#include "cmn/ApplicationFolders.h"
#include "cmn/Counters.h"
#include "cmn/Log.h"
#include "cmn/MemoryMappedFile.h"

#include "cmn/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::map<std::string, long> reported()
{
    std::map<std::string, long> counts;
    // The lambda captures nothing so that it converts to a plain function pointer; the map travels
    // through the context argument instead.
    PrintCounters([](void* context, const char* name, long count) {
        (*static_cast<std::map<std::string, long>*>(context))[name] = count;
    }, &counts);
    return counts;
}

std::vector<std::string> lines(const std::string& path)
{
    // Binary mode keeps the '\r' of each line end, which the log tests match; getline removes just
    // the '\n'.
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::string> result;
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

class ScopedDataFolder {
public:
    explicit ScopedDataFolder(const std::string& value) { _putenv_s(cmn::kApplicationDataFolderVariable, value.c_str()); }
    ~ScopedDataFolder() { _putenv_s(cmn::kApplicationDataFolderVariable, ""); }
};

} // namespace

TEST(Counters, OwnCountersAreListedFromTheStartAndFollowTheirInstances)
{
    std::map<std::string, long> counts = reported();
    // Presence is asserted first because operator[] would add a missing name with count 0 and hide
    // its absence.
    ASSERT_EQ(1u, counts.count("cmn::MemoryMappedFile"));
    ASSERT_EQ(1u, counts.count("cmn::Thread"));
    const long before = counts["cmn::MemoryMappedFile"];
    {
        cmn::MemoryMappedFile a;
        cmn::MemoryMappedFile b;
        EXPECT_EQ(before + 2, reported()["cmn::MemoryMappedFile"]);
    }
    EXPECT_EQ(before, reported()["cmn::MemoryMappedFile"]);
}

TEST(Counters, ACounterIsReportedWithItsContextWhileItLives)
{
    {
        cmn::ObjectCounter counter("test::Widget");
        for (int i = 0; i < 4; ++i)
            counter.increment();
        counter.decrement();
        EXPECT_EQ(3, reported()["test::Widget"]);
    }
    // count() tells a name that is gone from one still listed with 0.
    EXPECT_EQ(0u, reported().count("test::Widget"));
    PrintCounters(nullptr, nullptr); // no callback: nothing happens
}

TEST(Counters, AResetReportsOnlyWhatIsMadeAfterIt)
{
    cmn::ObjectCounter counter("test::Gadget");
    counter.increment();
    counter.increment();
    // The reset moves the reported baseline but leaves value() alone: with 2 alive the report is
    // 0, a third gives 3 - 2 = 1, and two decrements give 1 - 2 = -1.
    ResetCounters();
    EXPECT_EQ(0, reported()["test::Gadget"]);
    EXPECT_EQ(2, counter.value());
    counter.increment();
    EXPECT_EQ(1, reported()["test::Gadget"]);
    counter.decrement();
    counter.decrement();
    EXPECT_EQ(-1, reported()["test::Gadget"]); // one of those made before the reset has gone
}

TEST(Log, LinesAreAppendedInUtf8WithTimeAndProcess)
{
    cmn::testing::TempFolder temp;
    ScopedDataFolder folder(temp.path());
    const std::string path = cmn::getLogFilePath();
    EXPECT_EQ(temp.file(cmn::kLogFileName), path);

    cmn::Log(L"first");
    cmn::Log(L"zweite Zeile \u00fc");
    // A null text still writes a line, hence three lines below.
    cmn::Log(nullptr);
    const std::vector<std::string> written = lines(path);
    ASSERT_EQ(3u, written.size());
    const std::string process = "[" + std::to_string(GetCurrentProcessId()) + "] ";
    EXPECT_NE(std::string::npos, written[0].find(process + "first\r"));
    EXPECT_NE(std::string::npos, written[1].find(process + "zweite Zeile \xc3\xbc\r"));
    EXPECT_EQ(4u, written[0].find('-')); // "yyyy-mm-dd ..."
}

TEST(Log, AFileOverTheLimitStartsAgain)
{
    cmn::testing::TempFolder temp;
    ScopedDataFolder folder(temp.path());
    {
        // The inner scope closes the stream, so all bytes are on disk before Log looks at the
        // file.
        std::ofstream big(cmn::getLogFilePath(), std::ios::binary);
        big << std::string(cmn::kLogFileLimit + 1, 'x');
    }
    cmn::Log(L"fresh");
    const std::vector<std::string> written = lines(cmn::getLogFilePath());
    ASSERT_EQ(1u, written.size());
    EXPECT_NE(std::string::npos, written[0].find("fresh"));
}

TEST(Log, NoDataFolderLosesTheLineQuietly)
{
    cmn::testing::TempFolder temp;
    const std::string blocker = temp.file("file");
    // A regular file stands where a parent folder is needed, so the folder below it cannot be
    // created.
    std::ofstream(blocker) << "x";
    ScopedDataFolder folder(blocker + "\\Kavrel");
    EXPECT_NO_THROW(cmn::Log(L"lost"));
}
