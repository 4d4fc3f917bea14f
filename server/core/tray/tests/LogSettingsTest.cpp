// The log settings in the registry: first start, reading rules, saving, the log file's path.
#include "LogSettings.h"
#include "ServerErrors.h"
#include "TrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using CKavrel::Settings;
using traytest::LogEnvironment;
using traytest::readValue;
using traytest::writeNumber;
using traytest::writeText;

// Texts are written as their characters without a terminating null; the registry (Wine, as
// Windows) then stores one null after them, since the character after the counted ones is null.
size_t storedTextSize(const std::wstring& text)
{
    // Counts bytes, not characters: "ckavrellog.txt" has 14 characters, so (14 + 1) * 2 = 30
    // bytes.
    return (text.size() + 1) * sizeof(wchar_t);
}

// The test never calls save(), so the values it reads back from the registry are those present
// after load() alone.
TEST(LogSettings, FirstStartWritesTheDefaultsAndLeavesTheLogOff)
{
    LogEnvironment environment;
    const auto settings = Settings::load();

    EXPECT_FALSE(settings->enabled);
    EXPECT_EQ(0, settings->errorLevel);
    EXPECT_EQ(0, settings->traceLevel);
    EXPECT_EQ(L"ckavrellog.txt", settings->logFileName);
    EXPECT_EQ(environment.folder() + L"\\Logging\\", settings->logFolder);

    const auto fileName = readValue(L"LogFileName");
    // ASSERT rather than EXPECT, because the lines below dereference the value and must not run
    // without it.
    ASSERT_TRUE(fileName);
    EXPECT_EQ(DWORD(REG_SZ), fileName->type);
    EXPECT_EQ(L"ckavrellog.txt", fileName->text());
    EXPECT_EQ(storedTextSize(L"ckavrellog.txt"), fileName->bytes.size());
    const auto enabled = readValue(L"Enabled");
    ASSERT_TRUE(enabled);
    EXPECT_EQ(DWORD(REG_SZ), enabled->type);
    EXPECT_EQ(L"false", enabled->text());
    // Both levels are stored as numbers, unlike Enabled, which is the text "true" or "false". The
    // level's name in the message tells which of the two failed.
    for (const wchar_t* level : {L"ErrorLevel", L"TraceLevel"}) {
        const auto value = readValue(level);
        ASSERT_TRUE(value) << level;
        EXPECT_EQ(DWORD(REG_DWORD), value->type);
        EXPECT_EQ(0u, value->number());
    }
}

// The comparison is exact: other capitals, a trailing blank, "1" and an empty text all leave the
// log off.
TEST(LogSettings, OnlyTheExactTextTrueEnablesTheLog)
{
    LogEnvironment environment;
    const struct {
        const wchar_t* text;
        bool enabled;
    } cases[] = {{L"true", true}, {L"TRUE", false}, {L"True", false}, {L"yes", false}, {L"1", false},
                 {L"", false},    {L"true ", false}};
    for (const auto& c : cases) {
        // Each case overwrites the value and loads again, so no case depends on the one before it.
        writeText(L"Enabled", c.text);
        EXPECT_EQ(c.enabled, Settings::load()->enabled) << static_cast<const char*>(_bstr_t(c.text));
    }
}

// Puts one unusual value of each kind into the registry and loads them together, which also shows
// that one bad value does not stop the others from being read.
TEST(LogSettings, ValuesAreReadOrReplacedByTheirFirstStartValues)
{
    LogEnvironment environment;
    // An empty file name keeps the default, and stays in the registry as it is.
    writeText(L"LogFileName", L"");
    // A level stored as text is replaced by the number 0.
    writeText(L"ErrorLevel", L"3");
    // A level outside 0 to 5 is used as it is.
    writeNumber(L"TraceLevel", 9);
    writeText(L"Enabled", L"true");

    const auto settings = Settings::load();
    EXPECT_EQ(L"ckavrellog.txt", settings->logFileName);
    EXPECT_EQ(L"", readValue(L"LogFileName")->text());
    EXPECT_EQ(0, settings->errorLevel);
    // The replacement reaches the registry too: the text "3" is gone and a REG_DWORD 0 stands in
    // its place. The 3 is not converted.
    EXPECT_EQ(DWORD(REG_DWORD), readValue(L"ErrorLevel")->type);
    EXPECT_EQ(0u, readValue(L"ErrorLevel")->number());
    // The 9 is not brought into range. The tray menu then checks no trace level, as it has items
    // for 0 to 5 only.
    EXPECT_EQ(9, settings->traceLevel);
    EXPECT_TRUE(settings->enabled);

    writeText(L"LogFileName", L"server.log");
    EXPECT_EQ(L"server.log", Settings::load()->logFileName);
}

// Every value set here differs from its first-start value, and the two levels differ from each
// other, so a value that is skipped or swapped shows up.
TEST(LogSettings, SaveWritesEveryValue)
{
    LogEnvironment environment;
    auto settings = Settings::load();
    settings->logFileName = L"bench.log";
    settings->enabled = true;
    settings->errorLevel = 4;
    settings->traceLevel = 2;
    settings->save();

    const auto fileName = readValue(L"LogFileName");
    ASSERT_TRUE(fileName);
    EXPECT_EQ(storedTextSize(L"bench.log"), fileName->bytes.size());
    EXPECT_EQ(L"bench.log", fileName->text());
    EXPECT_EQ(L"true", readValue(L"Enabled")->text());
    EXPECT_EQ(4u, readValue(L"ErrorLevel")->number());
    EXPECT_EQ(2u, readValue(L"TraceLevel")->number());

    // A second load has to understand what save() wrote, above all the exact text "true".
    const auto reloaded = Settings::load();
    EXPECT_TRUE(reloaded->enabled);
    EXPECT_EQ(4, reloaded->errorLevel);
    EXPECT_EQ(2, reloaded->traceLevel);
    EXPECT_EQ(L"bench.log", reloaded->logFileName);
}

// A name with a backslash, a slash or a drive colon, and the name "..", gives way to the default
// name; a blank inside a name is allowed. "c:other.log" has no separator, yet Windows would take
// it relative to the current folder of drive C.
TEST(LogSettings, TheLogFileStaysInsideTheLogFolder)
{
    LogEnvironment environment;
    auto settings = Settings::load();
    const struct {
        const wchar_t* stored;
        const wchar_t* used;
    } cases[] = {
        {L"server.log", L"server.log"},
        {L"ckavrel log.txt", L"ckavrel log.txt"},
        {L"..\\outside.log", L"ckavrellog.txt"},
        {L"sub/inner.log", L"ckavrellog.txt"},
        {L"C:\\Windows\\win.ini", L"ckavrellog.txt"},
        {L"c:other.log", L"ckavrellog.txt"},
        {L"..", L"ckavrellog.txt"},
    };
    for (const auto& c : cases) {
        // Only the field in memory changes, with no save or load between the cases, so
        // logFilePath() itself has to judge the name on each call.
        settings->logFileName = c.stored;
        EXPECT_EQ(environment.logFile(c.used), settings->logFilePath()) << static_cast<const char*>(_bstr_t(c.stored));
    }
}

} // namespace
