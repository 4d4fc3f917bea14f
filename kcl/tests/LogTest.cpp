// The current log, the file log's lines, and the timing helpers.
#include "kcl/Exception.h"
#include "kcl/Log.h"
#include "kcl/TimeTracer.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives each test a path in the temporary folder that carries the process id, so two runs at once
// do not share a file. The file is deleted before and after a test, because a leftover would
// disturb the line counts.
class FileLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        m_path = std::wstring(folder) + L"kcl_log_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_path.c_str());
    }
    void TearDown() override { DeleteFileW(m_path.c_str()); }

    // The file's lines as stored, CR LF ends included.
    std::vector<std::string> lines() const
    {
        // Binary mode keeps the CR: getline strips only the LF, so a returned line still ends in
        // "\r", which isLine expects.
        std::ifstream file(m_path.c_str(), std::ios::binary);
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);)
            result.push_back(line);
        return result;
    }

    std::wstring m_path;
};

// Matches the whole line: digits, a dot, six digits, a colon and a blank, then the text and the
// CR. The text becomes part of a regular expression, so its special characters must be escaped, as
// in "Log stopped\\.".
bool isLine(const std::string& line, const std::string& text)
{
    return std::regex_match(line, std::regex("[0-9]+\\.[0-9]{6}: " + text + "\r"));
}

} // namespace

TEST_F(FileLogTest, WritesOpeningMessageAndClosingLines)
{
    {
        // Error level 2 and trace level 3 let through trace 3, error 2 and trace 5, and drop trace
        // 2 and error 1. With the opening and closing lines that makes five. The inner scope ends
        // the log first, because its last line is written on destruction.
        kcl::FileLog log(m_path.c_str(), 2, 3);
        kcl::Log::trace(2, L"trace below the level");
        // The "%d" has to reach the file unchanged, which shows that the text is not used as a
        // format string.
        kcl::Log::trace(3, L"trace at the level %d");
        kcl::Log::error(2, L"error at the level");
        kcl::Log::error(1, L"error below the level");
        kcl::Log::trace(5, "narrow trace");
    }
    const auto written = lines();
    ASSERT_EQ(5u, written.size());
    EXPECT_TRUE(std::regex_match(written[0],
                                 std::regex("[0-9]+\\.[0-9]{6}: \\w{3} \\w{3} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} Log started "
                                            "\\(medium-low or higher severity errors, medium or higher severity trace\\)\r")))
        << written[0];
    EXPECT_TRUE(isLine(written[1], "trace at the level %d")) << written[1];
    EXPECT_TRUE(isLine(written[2], "error at the level")) << written[2];
    EXPECT_TRUE(isLine(written[3], "narrow trace")) << written[3];
    EXPECT_TRUE(isLine(written[4], "Log stopped\\.")) << written[4];
}

TEST_F(FileLogTest, OpeningLineNamesEveryLevel)
{
    // The texts member is a regular expression fragment, hence the escaped parentheses.
    struct Case {
        int errorLevel;
        int traceLevel;
        const char* texts;
    };
    // Levels outside 1 to 5 switch a kind of message off: 0, -1 and 6 all read as "no ...
    // messages". Level 1 reads as "all", and 5 as high severity alone.
    const Case cases[] = {
        {1, 1, "\\(all error messages, all trace messages\\)"},
        {4, 5, "\\(medium-high or higher severity errors, high severity trace\\)"},
        {5, 0, "\\(high severity errors, no trace messages\\)"},
        {-1, 6, "\\(no error messages, no trace messages\\)"},
    };
    for (const Case& c : cases) {
        {
            kcl::FileLog log(m_path.c_str(), c.errorLevel, c.traceLevel);
            kcl::Log::trace(5, L"not written when the trace level is off");
            kcl::Log::error(5, L"not written when the error level is off");
        }
        const auto written = lines();
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(std::regex_search(written[0], std::regex(std::string("Log started ") + c.texts + "\r$"))) << written[0];
        const bool tracesOn = c.traceLevel >= 1 && c.traceLevel <= 5;
        const bool errorsOn = c.errorLevel >= 1 && c.errorLevel <= 5;
        // The two flags add 0 or 1 to the opening and closing lines. Levels {5, 0} give 2 + 0 + 1
        // = 3 lines, {-1, 6} give just 2.
        EXPECT_EQ(2u + tracesOn + errorsOn, written.size()) << written[0];
        // Lets the next case start without a file, so its first line and its count are its own.
        DeleteFileW(m_path.c_str());
    }
}

TEST_F(FileLogTest, FileHeldByAnotherWriterRefusesTheLog)
{
    // Current before the file log is attempted, so the test can see whether the failed
    // construction displaced it.
    kcl::testing::RecordingLog previous;
    // This handle shares both reading and writing, so its share mode alone would admit a second
    // writer. The refusal has to come from the way the log opens the file.
    HANDLE writer = CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    try {
        kcl::FileLog log(m_path.c_str(), 1);
        ADD_FAILURE() << "opened a file another process writes";
    } catch (const kcl::Exception& error) {
        EXPECT_STREQ(L"C library error.", static_cast<const wchar_t*>(error.message()));
        EXPECT_EQ(E_FAIL, error.code());
    }
    CloseHandle(writer);
    kcl::Log::trace(1, L"still reaches the previous log");
    // One line proves that a FileLog whose constructor throws leaves the earlier log current.
    ASSERT_EQ(1u, previous.lines().size());
}

TEST(CurrentLog, TheLastConstructedLogReceives)
{
    kcl::Log::trace(1, L"no log: nothing happens");
    auto first = std::make_unique<kcl::testing::RecordingLog>();
    auto second = std::make_unique<kcl::testing::RecordingLog>();
    kcl::Log::trace(1, L"to the second");
    // The first log is no longer current here, so destroying it must not detach the second. Both
    // texts therefore land in the second log.
    first.reset();
    kcl::Log::error(1, L"still the second");
    EXPECT_EQ(2u, second->lines().size());
    // Destroying the current log leaves none; the next trace is simply dropped.
    second.reset();
    kcl::Log::trace(5, L"no log again");

    // The first argument is the error level, the second the trace level. At severity 1 the error
    // passes and the trace, which needs 2, does not.
    kcl::testing::RecordingLog third(1, 2);
    kcl::Log::trace(1, L"below the trace level");
    kcl::Log::error(1, L"at the error level");
    const auto lines = third.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(lines[0].isError);
}

TEST(CurrentLog, DebuggerLogTakesOverAndLetsGo)
{
    // Building the debugger log displaces this one, and destroying the debugger log does not bring
    // it back. There is one current log, not a stack, so this log stays empty to the end.
    kcl::testing::RecordingLog before;
    {
        kcl::WindowsDebuggerLog debugger;
        EXPECT_EQ(1, debugger.errorLevel());
        EXPECT_EQ(1, debugger.traceLevel());
        kcl::Log::trace(1, L"to the debugger output");
        kcl::Log::error(5, "narrow, to the debugger output");
    }
    EXPECT_TRUE(before.lines().empty());
    kcl::Log::trace(1, L"to nobody: the recording log is no longer current");
    EXPECT_TRUE(before.lines().empty());
}

TEST(CurrentLog, TextsFromManyThreadsArriveWhole)
{
    // Four threads write 200 lines each, so 800 must arrive. The log is declared before the
    // threads start and outlives them, because they reach it through the current log.
    kcl::testing::RecordingLog log;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void*) -> DWORD {
                for (int n = 0; n < 200; ++n)
                    kcl::Log::trace(1, L"line");
                return 0;
            },
            nullptr, 0, nullptr));
    }
    // Waits for all four threads, so the count is not taken while some still write.
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    EXPECT_EQ(800u, log.lines().size());
}

TEST(TimeTracer, TracesCaptionAndMilliseconds)
{
    kcl::testing::RecordingLog log;
    kcl::TimeTracer tracer;
    Sleep(100);
    const int milliseconds = tracer.trace(L"Reading", 1);
    // Allows 10 ms less than the sleep, since Sleep and the clock behind the tracer need not agree
    // exactly.
    EXPECT_GE(milliseconds, 90);
    const auto lines = log.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"Reading (" + std::to_wstring(milliseconds) + L" ms)", lines[0].text);
    // Tracing does not restart the tracer; restart does.
    EXPECT_GE(tracer.elapsedMilliseconds(), milliseconds);
    tracer.restart();
    // The earlier reading serves as the limit, converted to seconds: 100 ms becomes 0.1. A
    // restarted tracer must be below it.
    EXPECT_LT(tracer.elapsedSeconds(), milliseconds / 1000.0);
}

TEST(Stopwatch, CountsLapsWhetherOrNotItPrints)
{
    EXPECT_EQ(L"Load : Stopwatch started (lap 0: 0 ms, accum: 0 ms)\n",
              kcl::Stopwatch::lapLine(L"Load : Stopwatch started", 0, 0, 0));
    // Text that is too long is cut, not refused: 2000 characters come back as a line of 1023.
    const std::wstring longText(2000, L'x');
    const std::wstring cut = kcl::Stopwatch::lapLine(longText.c_str(), 1, 2, 3);
    EXPECT_EQ(1023u, cut.size());

    kcl::Stopwatch quiet(L"Quiet", false);
    EXPECT_EQ(0, quiet.lapNumber());
    Sleep(100);
    const int first = quiet.lap(L"one");
    EXPECT_GE(first, 50);  // tick counts are coarse
    // A lap runs from the previous lap, not from the start, so this one, taken at once, is shorter
    // than the first. A null caption is accepted and the lap still counts.
    EXPECT_LT(quiet.lap(nullptr), first);
    EXPECT_EQ(2, quiet.lapNumber());
    quiet.restart();
    EXPECT_EQ(0, quiet.lapNumber());

    kcl::Stopwatch printing;  // caption "Stopwatch", prints to the debugger output
    EXPECT_EQ(0, printing.lapNumber());
}
