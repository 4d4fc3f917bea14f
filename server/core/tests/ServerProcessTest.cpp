// CKavrel.exe as a process: its registration, its command line and the objects it serves.
#include <windows.h>
#include <tlhelp32.h>

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "ServerPresence.h"
#include "ServerTestSupport.h"

#include <ErrorInfoHook.h>
#include <atl/AtlRegistrar.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using servertest::registryKeyExists;
using servertest::registryText;
using servertest::ServerProcess;

const std::wstring kAppIdKey = L"AppID\\{BAA413DF-48AD-4E2B-A889-C1F2A7B28C70}";
const std::wstring kClsidKey = L"CLSID\\" + ATL::guidText(CLSID_BigInteger);
const std::wstring kTypeLibKey = L"TypeLib\\" + ATL::guidText(LIBID_CKavrelExe7);

// The keys of the server's registration that the tests look at, present or absent together.
std::vector<std::wstring> registeredKeys()
{
    return {kAppIdKey, L"AppID\\CKavrel.EXE", kClsidKey, L"CKavrel7.BigInteger", L"CKavrel7.BigInteger.1",
            L"CLSID\\" + ATL::guidText(CLSID_VbsHelper), L"CKavrel7.VbsHelper", L"CKavrel7.ValueDescription.1",
            kTypeLibKey};
}

void expectRegistered()
{
    EXPECT_EQ(L"CKavrel7", registryText(kAppIdKey));
    EXPECT_EQ(L"{BAA413DF-48AD-4E2B-A889-C1F2A7B28C70}", registryText(L"AppID\\CKavrel.EXE", L"AppID"));
    EXPECT_EQ(L"BigInteger Class", registryText(kClsidKey));
    EXPECT_EQ(L"CKavrel7.BigInteger.1", registryText(kClsidKey + L"\\ProgID"));
    EXPECT_EQ(L"CKavrel7.BigInteger", registryText(kClsidKey + L"\\VersionIndependentProgID"));
    EXPECT_TRUE(registryKeyExists(kClsidKey + L"\\Programmable"));
    EXPECT_EQ(ATL::guidText(LIBID_CKavrelExe7), registryText(kClsidKey + L"\\TypeLib"));
    const auto server = registryText(kClsidKey + L"\\LocalServer32");
    ASSERT_TRUE(server);
    EXPECT_NE(std::wstring::npos, server->find(L"CKavrel.exe"));
    // Only the application, script helper and value description name the AppID.
    EXPECT_FALSE(registryText(kClsidKey, L"AppID"));
    EXPECT_EQ(L"BigInteger Class", registryText(L"CKavrel7.BigInteger"));
    EXPECT_EQ(L"CKavrel7.BigInteger.1", registryText(L"CKavrel7.BigInteger\\CurVer"));
    EXPECT_EQ(ATL::guidText(CLSID_BigInteger), registryText(L"CKavrel7.BigInteger.1\\CLSID"));
    // The script helper classes name the AppID.
    for (const GUID* clsid : {&CLSID_VbsHelper, &CLSID_ValueDescription})
        EXPECT_EQ(L"{BAA413DF-48AD-4E2B-A889-C1F2A7B28C70}",
                  registryText(L"CLSID\\" + ATL::guidText(*clsid), L"AppID"));
    EXPECT_EQ(L"CKavrel7.VbsHelper.1", registryText(L"CKavrel7.VbsHelper\\CurVer"));
    EXPECT_EQ(L"ValueDescription Class", registryText(L"CKavrel7.ValueDescription"));
    EXPECT_TRUE(registryKeyExists(kTypeLibKey + L"\\1.0"));
    EXPECT_TRUE(registryKeyExists(L"TypeLib\\" + ATL::guidText(LIBID_CKavrel7)));
}

// Runs the server with the arguments and waits for a registration run to end.
std::optional<DWORD> registrationResult(const std::wstring& arguments)
{
    ServerProcess server(arguments);
    return server.waitForExit(60000);
}

// Whether the server started with the arguments still serves after a while.
bool keepsRunning(const std::wstring& arguments)
{
    ServerProcess server(arguments);
    return !server.waitForExit(3000);
}

int runningServerCount();

// Whether `done` holds within `timeoutMs`, looking every 50 ms.
bool pollUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
    return true;
}

// A server of an earlier test may still be ending.
bool noServerRuns()
{
    return pollUntil([] { return runningServerCount() == 0; }, 30000);
}

TEST(ServerProcess, RegistersAndUnregistersItsKeys)
{
    expectRegistered();

    ASSERT_EQ(std::optional<DWORD>(0), registrationResult(L"/UnregServer"));
    for (const std::wstring& key : registeredKeys())
        EXPECT_FALSE(registryKeyExists(key)) << key;
    EXPECT_TRUE(registryKeyExists(L"AppID"));
    EXPECT_TRUE(registryKeyExists(L"CLSID"));

    ASSERT_EQ(std::optional<DWORD>(0), registrationResult(L"/RegServer"));
    expectRegistered();
}

TEST(ServerProcess, CommandLineScan)
{
    // A registration word counts after '-' or '/', in any case, at the end or before a blank.
    EXPECT_EQ(std::optional<DWORD>(0), registrationResult(L"/regserver"));
    EXPECT_EQ(std::optional<DWORD>(0), registrationResult(L"-REGSERVER and more"));
    EXPECT_EQ(std::optional<DWORD>(0), registrationResult(L"-Embedding /RegServer"));
    // Anything else starts the server, which serves until its idle time-out.
    EXPECT_TRUE(keepsRunning(L"regserver"));
    EXPECT_TRUE(keepsRunning(L"/RegServerX"));
    expectRegistered();

    // Both words: the first one found decides.
    EXPECT_EQ(std::optional<DWORD>(0), registrationResult(L"/UnregServer /RegServer"));
    EXPECT_FALSE(registryKeyExists(kClsidKey));
    EXPECT_EQ(std::optional<DWORD>(0), registrationResult(L"/RegServer /UnregServer"));
    expectRegistered();
}

TEST(ServerProcess, ServesAnotherProcessAndLeavesWhenIdle)
{
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IKV_BigInteger* number = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_BigInteger, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_BigInteger,
                                     reinterpret_cast<void**>(&number)));
    HANDLE server = servertest::openNewestServer();
    ASSERT_TRUE(server);

    EXPECT_EQ(S_OK, number->Create(33));
    LONG bits = 0;
    EXPECT_EQ(S_OK, number->get_BitSize(&bits));
    EXPECT_EQ(40, bits);
    // The server's error information crosses to the client.
    ASSERT_EQ(S_OK, number->Create(16));
    EXPECT_EQ(E_FAIL, number->FromLong(5));
    const auto info = servertest::takeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(IID_IKV_BigInteger, info->guid);
    EXPECT_EQ(L"Unknown reason.", info->description);

    const ULONGLONG released = GetTickCount64();
    number->Release();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 15000));
    // The idle time-out, then the pause after revoking.
    EXPECT_GE(GetTickCount64() - released, 4000u);
    CloseHandle(server);
}

int runningServerCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, L"CKavrel.exe") == 0;
    CloseHandle(snapshot);
    return count;
}

std::wstring tempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// A script client in its own process that holds a server object until the marker file goes.
const char kHoldingClient[] =
    "Set number = CreateObject(\"CKavrel7.BigInteger\")\r\n"
    "number.Create 8\r\n"
    "Set fs = CreateObject(\"Scripting.FileSystemObject\")\r\n"
    "fs.CreateTextFile(WScript.Arguments(0)).Close\r\n"
    "Do While fs.FileExists(WScript.Arguments(0))\r\n"
    "    WScript.Sleep 100\r\n"
    "Loop\r\n";

TEST(ServerProcess, TwoClientProcessesShareOneServer)
{
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IKV_BigInteger* number = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_BigInteger, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_BigInteger,
                                     reinterpret_cast<void**>(&number)));

    const std::wstring script = tempPath(L"kv_holding_client.vbs");
    const std::wstring marker = tempPath(L"kv_holding_client.ready");
    DeleteFileW(marker.c_str());
    HANDLE file = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, kHoldingClient, sizeof kHoldingClient - 1, &written, nullptr);
    CloseHandle(file);

    std::wstring command = L"cscript.exe //nologo \"" + script + L"\" \"" + marker + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION client{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &client));
    bool ready = false;
    for (int i = 0; i < 300 && !ready; ++i) {
        ready = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!ready)
            Sleep(100);
    }
    EXPECT_TRUE(ready) << "the script client did not get its object";
    EXPECT_EQ(1, runningServerCount());

    DeleteFileW(marker.c_str()); // lets the script client release and end
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(client.hProcess, 30000));
    CloseHandle(client.hThread);
    CloseHandle(client.hProcess);
    DeleteFileW(script.c_str());
    number->Release();
}

// The named objects a crowd of client processes meets at.
class CrowdSignals {
public:
    explicit CrowdSignals(const std::wstring& name)
        : m_go(event(name + L".go")), m_check(event(name + L".check")), m_done(event(name + L".done")),
          m_ready(semaphore(name + L".ready")), m_created(semaphore(name + L".created")),
          m_listed(semaphore(name + L".listed"))
    {
    }
    ~CrowdSignals()
    {
        setDone(); // lets clients of a failed test end
        for (HANDLE handle : {m_go, m_check, m_done, m_ready, m_created, m_listed})
            CloseHandle(handle);
    }
    CrowdSignals(const CrowdSignals&) = delete;
    CrowdSignals& operator=(const CrowdSignals&) = delete;

    // Whether every one of `count` clients signalled the semaphore within the bound.
    bool allReady(int count) const { return all(m_ready, count); }
    bool allCreated(int count) const { return all(m_created, count); }
    bool allListed(int count) const { return all(m_listed, count); }
    void setGo() const { SetEvent(m_go); }
    void setCheck() const { SetEvent(m_check); }
    void setDone() const { SetEvent(m_done); }

private:
    static HANDLE event(const std::wstring& name) { return CreateEventW(nullptr, TRUE, FALSE, name.c_str()); }
    static HANDLE semaphore(const std::wstring& name) { return CreateSemaphoreW(nullptr, 0, 64, name.c_str()); }
    static bool all(HANDLE semaphore, int count)
    {
        for (int i = 0; i < count; ++i)
            if (WaitForSingleObject(semaphore, 60000) != WAIT_OBJECT_0)
                return false;
        return true;
    }

    HANDLE m_go, m_check, m_done, m_ready, m_created, m_listed;
};

// Eight clients activate at the same moment while no server runs: COM starts a server for each,
// one serves them all (each creates a project and lists all eight), the others leave, and the
// one leaves on idle once the clients are gone.
TEST(ServerProcess, EightClientsAtOnceShareOneServerThatLeavesWhenIdle)
{
    constexpr int kClients = 8;
    ASSERT_TRUE(noServerRuns());
    const std::wstring name = L"kv_crowd_" + std::to_wstring(GetCurrentProcessId());
    CrowdSignals signals(name);
    std::vector<std::unique_ptr<servertest::ClientProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<servertest::ClientProcess>(L"project_test_client.exe", L"crowd " + name));
        ASSERT_TRUE(clients.back()->started());
    }
    ASSERT_TRUE(signals.allReady(kClients));
    signals.setGo();
    ASSERT_TRUE(signals.allCreated(kClients)) << "a client did not get its project";
    signals.setCheck();
    ASSERT_TRUE(signals.allListed(kClients));
    EXPECT_TRUE(pollUntil([] { return runningServerCount() == 1; }, 30000)) << runningServerCount() << " servers";
    HANDLE server = servertest::openNewestServer();
    ASSERT_TRUE(server);

    signals.setDone();
    for (auto& client : clients)
        EXPECT_EQ(std::optional<DWORD>(kClients), client->waitForExit(30000)) << "projects one client listed";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server, 30000)) << "the server leaves on idle";
    CloseHandle(server);
}

// The countdown runs from the start: a server that no client ever used leaves by itself.
TEST(ServerProcess, AServerNobodyUsesLeavesAfterTheIdleTimeout)
{
    ASSERT_TRUE(noServerRuns());
    const ULONGLONG started = GetTickCount64();
    ServerProcess server(L"-Embedding");
    EXPECT_EQ(std::optional<DWORD>(0), server.waitForExit(30000));
    EXPECT_GE(GetTickCount64() - started, 4500u);
}

// A server started while one serves registers nothing and leaves; the first one serves on.
TEST(ServerProcess, ASecondServerLeavesTheSessionToTheFirst)
{
    ASSERT_TRUE(noServerRuns());
    comsupp::ScopedComInit com(COINIT_MULTITHREADED);
    IKV_BigInteger* number = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_BigInteger, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_BigInteger,
                                     reinterpret_cast<void**>(&number)));
    {
        ServerProcess second(L"-Embedding");
        EXPECT_EQ(std::optional<DWORD>(static_cast<DWORD>(CKavrel::kAnotherServerServes)), second.waitForExit(20000));
    }
    EXPECT_EQ(1, runningServerCount());
    EXPECT_EQ(S_OK, number->Create(8));
    IKV_BigInteger* another = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_BigInteger, nullptr, CLSCTX_LOCAL_SERVER, IID_IKV_BigInteger,
                                     reinterpret_cast<void**>(&another)));
    EXPECT_EQ(1, runningServerCount());
    another->Release();
    number->Release();
}

} // namespace
