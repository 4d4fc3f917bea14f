// CKavrel.exe's tray window and log: shown before the message loop, removed after it.
#include "CKavrelExe7.h"
#include "ServerTestSupport.h"
#include "TrayTestSupport.h"

#include <ErrorInfoHook.h>

#include <gtest/gtest.h>

#include <thread>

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
        // The log's first line opens it; trace lines of the start-up may already follow it.
        const auto lines = fileLines(environment.logFile());
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::string::npos, lines[0].find(" Log started (all error messages, all trace messages)"));
    } // asked to quit, the server leaves its loop and removes the tray
    const auto lines = fileLines(environment.logFile());
    EXPECT_EQ(1, countLines(lines, " Log started "));
    EXPECT_EQ(1, countLines(lines, "Log stopped."));
}

IKV_CKavrel* activateApplication()
{
    IKV_CKavrel* app = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_CKavrelApp, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_CKavrel,
                                        reinterpret_cast<void**>(&app));
    EXPECT_EQ(S_OK, hr);
    return SUCCEEDED(hr) ? app : nullptr;
}

// "Force shutdown" from the tray menu ends a server that a client still holds; the next client
// starts a fresh server at once instead of reaching the killed one's class objects.
TEST(ServerTray, AfterForceShutdownTheNextActivationStartsAFreshServer)
{
    LogEnvironment environment;
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IKV_CKavrel* held = activateApplication();
    ASSERT_TRUE(held);
    const DWORD serverId = newestServerId();
    HANDLE server = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    ASSERT_TRUE(server);
    const HWND tray = trayWindowOf(serverId);
    ASSERT_TRUE(tray);

    // A right click over the icon opens the menu; its first item is "Force shutdown".
    std::thread driver([serverId] {
        const HWND menu = traytest::findWindowOf(serverId, L"#32768", nullptr);
        for (WPARAM key : {VK_DOWN, VK_RETURN}) {
            PostMessageW(menu, WM_KEYDOWN, key, 0);
            Sleep(100);
        }
    });
    PostMessageW(tray, WM_USER, 0, WM_RBUTTONUP);
    driver.join();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 20000));
    DWORD code = 1;
    GetExitCodeProcess(server, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(server);
    // The proxy's server is gone: its reference is left, not released into the dead process.
    (void)held;

    IKV_CKavrel* fresh = activateApplication();
    ASSERT_TRUE(fresh);
    LONG version = 0;
    EXPECT_EQ(S_OK, fresh->get_Version(&version));
    EXPECT_EQ(0x07040000, version);
    const DWORD freshId = newestServerId();
    EXPECT_NE(serverId, freshId);
    fresh->Release();
    HANDLE freshServer = OpenProcess(SYNCHRONIZE, FALSE, freshId);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(freshServer, 30000)) << "the fresh server leaves on idle";
    CloseHandle(freshServer);
}

} // namespace
