// The print log file: its state errors, appending in text mode, the system code page, and
// whole entries from several threads.
#include "HelperTestSupport.h"
#include "LogFile.h"

#include <ztk/auto_ptr.h>

#include <kcl/Exception.h>

#include <thread>

namespace {

// The failure's text; "" when the call succeeded.
template <class Call>
std::wstring failureOf(Call&& call)
{
    // Only kcl::Exception is caught; another exception type goes on to fail the test. The code is
    // checked here for all callers, so they compare the text alone.
    try {
        call();
        return L"";
    } catch (const kcl::Exception& failure) {
        EXPECT_EQ(failure.code(), static_cast<HRESULT>(0x80041208));
        return static_cast<const wchar_t*>(failure.message());
    }
}

TEST(LogFile, StateErrors)
{
    helpertest::ScratchFolder folder(L"logstate");
    ztk::auto_ptr<CKavrel::LogFile> log(new CKavrel::LogFile);
    EXPECT_EQ(failureOf([&] { log->open(); }), L"Invalid State. Invalid log file name.");
    EXPECT_EQ(failureOf([&] { log->write(L"x"); }), L"Invalid State. Log file is not open.");
    // The path can be changed only while the file is closed, so this comes before open, and close
    // comes before the next change further down.
    log->setPath(folder.file(L"log.txt"));
    EXPECT_EQ(log->getPath(), folder.file(L"log.txt"));
    log->open();
    EXPECT_EQ(failureOf([&] { log->open(); }), L"Invalid State. Log file is already open.");
    EXPECT_EQ(failureOf([&] { log->setPath(L"other.txt"); }), L"Invalid State. Cannot set log path while file is open.");
    log->close();
    EXPECT_EQ(failureOf([&] { log->setPath(folder.file(L"missing\\log.txt")); }), L"");
    // A folder that does not exist: the open passes, the first write tells.
    log->open();
    // The text is the one given before any open, so a caller cannot tell from it that an open was
    // tried.
    EXPECT_EQ(failureOf([&] { log->write(L"x"); }), L"Invalid State. Log file is not open.");
}

TEST(LogFile, AppendsInTextModeAndTheSystemCodePage)
{
    helpertest::ScratchFolder folder(L"logtext");
    // Text already in the file must still be in front afterwards, which shows that opening appends
    // and does not truncate.
    folder.write(L"log.txt", "before\r\n");
    ztk::auto_ptr<CKavrel::LogFile> log(new CKavrel::LogFile);
    log->setPath(folder.file(L"log.txt"));
    log->open();
    log->write(L"one\ntwo\n");
    // U+4E2D is expected to come out as "?", so the test relies on a system code page without that
    // character.
    log->write(L"\u4E2D after\n");
    // Read while the log is still open: the entries must have reached the file already, and the
    // log must let others read it. Each LF has become CR LF.
    EXPECT_EQ(folder.read(L"log.txt"), "before\r\none\r\ntwo\r\n? after\r\n") << "flushed by each write";
    log->close();
}

TEST(LogFile, EntriesFromSeveralThreadsStayWhole)
{
    helpertest::ScratchFolder folder(L"logthreads");
    ztk::auto_ptr<CKavrel::LogFile> log(new CKavrel::LogFile);
    log->setPath(folder.file(L"log.txt"));
    log->open();
    std::vector<std::thread> writers;
    // The letter is captured by value, as the loop variable changes while earlier threads are
    // still running.
    for (wchar_t letter : {L'a', L'b', L'c', L'd'})
        writers.emplace_back([&log, letter] {
            for (int i = 0; i < 50; ++i)
                log->write(std::wstring(200, letter) + L"\n");
        });
    // All writers must be finished before the file is closed, as a write to a closed log throws.
    for (std::thread& writer : writers)
        writer.join();
    log->close();
    const std::string text = folder.read(L"log.txt");
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(end - start, 200u);
        // The first character that differs from the line's first letter must be the CR at its end;
        // a mixed entry would show a different letter earlier.
        EXPECT_EQ(text.find_first_not_of(text[start], start), end);
        start = end + 2;
    }
    // Four threads with 50 entries each.
    EXPECT_EQ(lines, 200u);
}

} // namespace
