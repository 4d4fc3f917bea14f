// The tray commands: the log they open and close, the settings they save, the menu state.
#include "TrayCommand.h"
#include "TrayResources.h"
#include "TrayTestSupport.h"

#include <kcl/Log.h>

#include <gtest/gtest.h>

namespace {

using CKavrel::TrayCommand;
using traytest::countLines;
using traytest::fileLines;
using traytest::LogEnvironment;
using traytest::readValue;
using traytest::writeEnabledSettings;
using traytest::writeText;

constexpr char kOpening[] = " Log started ";
constexpr char kClosing[] = "Log stopped.";

// The constructor reads the settings and opens the log, so a test prepares the registry first. The
// caller owns the result. A bare `makeCommands();` destroys it at the end of the statement, which
// closes the log again and leaves an opening and a closing line.
ztk::auto_ptr<TrayCommand> makeCommands()
{
    return new TrayCommand(nullptr, {});
}

TEST(TrayCommand, OpensTheLogOnlyWhenEnabled)
{
    LogEnvironment environment;
    // Without a settings key logging is off.
    EXPECT_FALSE(makeCommands()->logOpen());
    EXPECT_TRUE(fileLines(environment.logFile()).empty());

    writeEnabledSettings(2, 3);
    {
        const auto commands = makeCommands();
        EXPECT_TRUE(commands->logOpen());
        // Severity 5 passes the trace level of 3: a larger number is more severe, and the level is
        // the lowest one written.
        kcl::Log::trace(5, L"a trace line");
    }
    // The file is read after the block because the closing line is written when `commands` is
    // destroyed.
    const auto lines = fileLines(environment.logFile());
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(kOpening));
    // The error level 2 gives "medium-low" and the trace level 3 gives "medium".
    EXPECT_NE(std::string::npos, lines[0].find("(medium-low or higher severity errors, medium or higher severity trace)"));
    EXPECT_NE(std::string::npos, lines[1].find("a trace line"));
    EXPECT_NE(std::string::npos, lines[2].find(kClosing));
}

TEST(TrayCommand, TheLogFileNameComesFromTheRegistryAndStaysInTheLogFolder)
{
    LogEnvironment environment;
    writeEnabledSettings(1, 1);
    writeText(L"LogFileName", L"bench.log");
    makeCommands();
    EXPECT_EQ(2u, fileLines(environment.logFile(L"bench.log")).size());

    writeText(L"LogFileName", L"..\\escaped.log");
    makeCommands();
    // Joined to the logging folder, the name would lead one level up, to this path.
    EXPECT_TRUE(fileLines(environment.folder() + L"\\escaped.log").empty());
    // The default file takes the log instead. Its two lines come from this start alone, as the
    // earlier pair went to bench.log.
    EXPECT_EQ(2u, fileLines(environment.logFile()).size());
}

TEST(TrayCommand, ALevelChangeReopensTheLogAndSaves)
{
    LogEnvironment environment;
    writeEnabledSettings(1, 1);
    const auto commands = makeCommands();

    // The command id carries the level as its distance from the first id, here 3.
    commands->execute(ID_ERROR_LEVEL_FIRST + 3);
    EXPECT_EQ(3, commands->settings().errorLevel);
    EXPECT_EQ(3u, readValue(L"ErrorLevel")->number());
    auto lines = fileLines(environment.logFile());
    // The file is continued, not truncated: the first opening, then the closing and the new
    // opening of the change.
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].find(kClosing));
    EXPECT_NE(std::string::npos, lines[2].find(kOpening));
    EXPECT_NE(std::string::npos, lines[2].find("(medium or higher severity errors, "));

    commands->execute(ID_TRACE_LEVEL_FIRST);
    EXPECT_EQ(0, commands->settings().traceLevel);
    EXPECT_EQ(0u, readValue(L"TraceLevel")->number());
    // The second change adds another closing and opening, 3 + 2 = 5.
    EXPECT_EQ(5u, fileLines(environment.logFile()).size());

    // The level already set: neither reopened nor saved.
    writeText(L"Enabled", L"changed elsewhere");
    // The marker text in "Enabled" would not survive a save, so finding it unchanged shows that
    // the registry was left alone.
    commands->execute(ID_ERROR_LEVEL_FIRST + 3);
    EXPECT_EQ(5u, fileLines(environment.logFile()).size());
    EXPECT_EQ(L"changed elsewhere", readValue(L"Enabled")->text());
}

TEST(TrayCommand, EnableSwitchesTheLogAndSaves)
{
    LogEnvironment environment;
    const auto commands = makeCommands();

    // The same command switches both ways: from off to on here, and back to off with the next
    // call.
    commands->execute(ID_LOG_ENABLE);
    EXPECT_TRUE(commands->logOpen());
    EXPECT_EQ(L"true", readValue(L"Enabled")->text());

    commands->execute(ID_LOG_ENABLE);
    EXPECT_FALSE(commands->logOpen());
    EXPECT_EQ(L"false", readValue(L"Enabled")->text());
    const auto lines = fileLines(environment.logFile());
    EXPECT_EQ(1, countLines(lines, kOpening));
    EXPECT_EQ(1, countLines(lines, kClosing));

    // A dismissed menu (0) and foreign ids change nothing.
    for (UINT command : {0u, 1u, 32814u, 32801u})
        commands->execute(command);
    EXPECT_FALSE(commands->logOpen());
}

// The "Log" popup of the tray menu resource, as the menu shows it.
class LogMenu : public ::testing::Test {
protected:
    // The menu comes from the test program's own module, so the tray resource must be linked into
    // it. The popup is item 0 of the loaded menu and "Log" is item 4 of that popup.
    void SetUp() override
    {
        m_menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
        ASSERT_TRUE(m_menu);
        m_log = GetSubMenu(GetSubMenu(m_menu, 0), 4);
        ASSERT_TRUE(m_log);
    }
    // Destroying the menu also destroys its submenus, so `m_log` needs no call of its own.
    void TearDown() override { DestroyMenu(m_menu); }

    // A lookup by command also searches nested popups, which is how `m_log` reaches the items of
    // the level popups.
    bool checked(UINT id) const { return (GetMenuState(m_log, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    // The level popups are found by position because an item that opens a submenu has no command
    // id to look up.
    bool grayed(int position) const { return (GetMenuState(m_log, position, MF_BYPOSITION) & MF_GRAYED) != 0; }
    // The checked item of a level popup, or -1.
    int checkedLevel(UINT firstId) const
    {
        // A second checked item turns the result into -2, so a popup with several checks never
        // passes for a valid level. With items 2 and 4 checked, the value goes from -1 to 2 and
        // then to -2.
        int level = -1;
        for (int i = 0; i <= 5; ++i)
            if (checked(firstId + i))
                level = level == -1 ? i : -2;
        return level;
    }

    HMENU m_menu = nullptr;
    HMENU m_log = nullptr;
};

TEST_F(LogMenu, TheResourceHasTheItemsOfTheTrayMenu)
{
    HMENU popup = GetSubMenu(m_menu, 0);
    wchar_t text[64];
    GetMenuStringW(m_menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"CKavrel6", text);
    EXPECT_EQ(5, GetMenuItemCount(popup));
    EXPECT_EQ(UINT(ID_FORCE_SHUTDOWN), GetMenuItemID(popup, 0));
    EXPECT_EQ(UINT(ID_ABOUT), GetMenuItemID(popup, 2));
    GetMenuStringW(popup, 4, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"Log", text);
    EXPECT_EQ(UINT(ID_LOG_INFO), GetMenuItemID(m_log, 0));
    // The resource itself has "Enable" checked, so showing a disabled log must actively clear the
    // mark.
    EXPECT_TRUE(checked(ID_LOG_ENABLE));
    GetMenuStringW(GetSubMenu(m_log, 2), 5, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"5 (Few)", text);
    EXPECT_EQ(32813u, GetMenuItemID(GetSubMenu(m_log, 3), 5));
}

TEST_F(LogMenu, LoggingOffUnchecksEnableAndGraysTheLevels)
{
    LogEnvironment environment;
    makeCommands()->showLogState(m_log);
    EXPECT_FALSE(checked(ID_LOG_ENABLE));
    // Positions 2 and 3 hold the two level popups.
    EXPECT_TRUE(grayed(2));
    EXPECT_TRUE(grayed(3));
}

TEST_F(LogMenu, LoggingOnChecksTheLevelsSet)
{
    LogEnvironment environment;
    // The levels differ so that swapping the error and trace popups would fail the test.
    writeEnabledSettings(4, 2);
    makeCommands()->showLogState(m_log);
    EXPECT_TRUE(checked(ID_LOG_ENABLE));
    EXPECT_FALSE(grayed(2));
    EXPECT_FALSE(grayed(3));
    EXPECT_EQ(2, checkedLevel(ID_TRACE_LEVEL_FIRST));
    EXPECT_EQ(4, checkedLevel(ID_ERROR_LEVEL_FIRST));
}

TEST_F(LogMenu, ALevelOutsideTheMenuChecksNothing)
{
    LogEnvironment environment;
    // The menu offers levels 0 to 5, so 9 matches no item, while the trace level 0 is still
    // marked.
    writeEnabledSettings(9, 0);
    makeCommands()->showLogState(m_log);
    EXPECT_EQ(-1, checkedLevel(ID_ERROR_LEVEL_FIRST));
    EXPECT_EQ(0, checkedLevel(ID_TRACE_LEVEL_FIRST));
}

// Force shutdown ends the process at once with exit code 0.
TEST(TrayCommandDeathTest, ForceShutdownEndsTheProcessWithCodeZero)
{
    // This style runs the test again in a fresh child process, so only the child is ended by the
    // command.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(makeCommands()->execute(ID_FORCE_SHUTDOWN), ::testing::ExitedWithCode(0), "");
}

} // namespace
