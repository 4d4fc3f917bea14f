// CKavrel.exe's tray window and log: shown before the message loop, removed after it.
#include "ServerTestSupport.h"
#include "TrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using servertest::ServerProcess;
using traytest::countLines;
using traytest::fileLines;
using traytest::LogEnvironment;
using traytest::pumpUntil;
using traytest::readValue;
using traytest::writeEnabledSettings;

// The newest server's hidden tray window, once it exists (at most `timeoutMs`).
HWND trayWindowOf(DWORD serverId, DWORD timeoutMs = 20000)
{
    return traytest::findWindowOf(serverId, L"ShellIconHiddenWindow", L"ShellIconHiddenWindow", timeoutMs);
}

// The id of the newest running server, waiting for it to appear.
DWORD newestServerId()
{
    HANDLE server = nullptr;
    pumpUntil([&] { return (server = servertest::openNewestServer()) != nullptr; });
    if (!server)
        return 0;
    const DWORD id = GetProcessId(server);
    CloseHandle(server);
    return id;
}

TEST(ServerTray, AFirstStartShowsTheTrayAndWritesTheLogDefaults)
{
    LogEnvironment environment;
    DWORD serverId = 0;
    {
        ServerProcess server(L"-Embedding");
        serverId = newestServerId();
        HWND tray = trayWindowOf(serverId);
        ASSERT_TRUE(tray);
        EXPECT_FALSE(IsWindowVisible(tray));
        // The window takes the connection messages that projects post.
        EXPECT_TRUE(PostMessageW(tray, RegisterWindowMessageW(L"MSG_PROJECT_CONNECTED"), 0, 0));
        EXPECT_EQ(L"false", readValue(L"Enabled")->text());
        EXPECT_EQ(0u, readValue(L"ErrorLevel")->number());
        EXPECT_EQ(0u, readValue(L"TraceLevel")->number());
        EXPECT_EQ(L"ckavrellog.txt", readValue(L"LogFileName")->text());
    }
    EXPECT_FALSE(trayWindowOf(serverId, 0));
    EXPECT_TRUE(fileLines(environment.logFile()).empty());
}

TEST(ServerTray, AnEnabledLogIsOpenedAtStartAndClosedAtTheEnd)
{
    LogEnvironment environment;
    writeEnabledSettings(1, 1);
    {
        ServerProcess server(L"-Embedding");
        ASSERT_TRUE(trayWindowOf(newestServerId()));
        const auto lines = fileLines(environment.logFile());
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find(" Log started (all error messages, all trace messages)"));
    } // asked to quit, the server leaves its loop and removes the tray
    const auto lines = fileLines(environment.logFile());
    EXPECT_EQ(1, countLines(lines, " Log started "));
    EXPECT_EQ(1, countLines(lines, "Log stopped."));
}

} // namespace
