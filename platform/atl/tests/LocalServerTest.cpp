// The test local server in its own process: activation (also while Wine ignores suspended class
// objects), two clients on one process, the idle shutdown (also of a server nobody used), a
// client arriving while the server leaves, a call during the exit's pause, a held class object
// of a leaving server, and the command line's registration switches. The tests run in this order; each
// takes whatever server is still running from the one before.
#include <gtest/gtest.h>

#include <atlcom.h>

#include <chrono>
#include <fstream>

#include "AtlTestServer.h"
#include "ErrorInfoHook.h"
#include "TestServerIdentity.h"
#include "TestSupport.h"

namespace atltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kStartTimeoutMs = 30000;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::wstring serverPath()
{
    return binFolder() + L"atl_test_server.exe";
}

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

Handle serverEvent(const wchar_t* what, DWORD pid)
{
    return Handle(CreateEventW(nullptr, TRUE, FALSE, serverEventName(what, pid).c_str()));
}

// A process started by the test, with the events it will signal already made.
struct StartedProcess {
    Handle process;
    DWORD pid = 0;
    Handle registered, ready;
};

StartedProcess startProcess(const std::wstring& commandLine)
{
    // No standard handles: a server that outlives a failed test must not hold the test's output.
    STARTUPINFOW startup = {sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info = {};
    std::wstring line = commandLine;
    StartedProcess started;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &info))
        return started;
    started.process = Handle(info.hProcess);
    started.pid = info.dwProcessId;
    started.registered = serverEvent(kRegisteredEvent, info.dwProcessId);
    started.ready = serverEvent(kReadyEvent, info.dwProcessId);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    return started;
}

StartedProcess startServer(const std::wstring& arguments)
{
    return startProcess(L"\"" + serverPath() + L"\" " + arguments);
}

// The exit code of a process run to its end.
DWORD runToEnd(const std::wstring& commandLine)
{
    StartedProcess started = startProcess(commandLine);
    if (!started.process.get() || WaitForSingleObject(started.process.get(), 60000) != WAIT_OBJECT_0)
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(started.process.get(), &code);
    return code;
}

LONG serverPid(IAtlTestServerObject* object)
{
    LONG pid = 0;
    return SUCCEEDED(object->ProcessId(&pid)) ? pid : 0;
}

Handle openProcess(LONG pid)
{
    return Handle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
}

const ExpectedClass kApp = {CLSID_AtlTestServerApp, kAppDescription, kAppProgId, kAppVersionIndependentProgId,
                            &LIBID_AtlTestServerLib, &kServerAppId};
const ExpectedClass kHelper = {CLSID_AtlTestServerHelper, kHelperDescription, kHelperProgId,
                               kHelperVersionIndependentProgId, &LIBID_AtlTestServerLib, nullptr};

class AtlLocalServer : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(m_com.result())); }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

// Wine serves an activation before the server resumes its class objects. The server must then
// still leave on idle: its shutdown event existed before the class objects were registered.
TEST_F(AtlLocalServer, AnActivationBeforeResumeIsServedAndTheServerStillIdlesOut)
{
    StartedProcess server = startServer(L"-Embedding /HoldResume");
    ASSERT_TRUE(server.process.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.registered.get(), kStartTimeoutMs));

    CComPtr<IAtlTestServerObject> object;
    ASSERT_EQ(S_OK, object.CoCreateInstance(CLSID_AtlTestServerApp, nullptr, CLSCTX_LOCAL_SERVER));
    EXPECT_EQ(static_cast<LONG>(server.pid), serverPid(object));
    VARIANT_BOOL afterResume = VARIANT_TRUE;
    EXPECT_EQ(S_OK, object->CreatedAfterResume(&afterResume));
    EXPECT_EQ(VARIANT_FALSE, afterResume) << "REGCLS_SUSPENDED held the activation back: Wine changed";
    object.Release();

    const DWORD ended = WaitForSingleObject(server.process.get(), 30000);
    EXPECT_EQ(WAIT_OBJECT_0, ended) << "the release before the resume must start the idle countdown";
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(server.process.get(), 1);
}

TEST_F(AtlLocalServer, ClientsInTwoProcessesShareOneServer)
{
    ASSERT_EQ(CLSID_AtlTestServerApp, [] {
        CLSID clsid = {};
        CLSIDFromProgID(kAppVersionIndependentProgId, &clsid);
        return clsid;
    }());
    CComPtr<IAtlTestServerObject> app, helper;
    ASSERT_EQ(S_OK, app.CoCreateInstance(kAppVersionIndependentProgId, nullptr, CLSCTX_LOCAL_SERVER));
    ASSERT_EQ(S_OK, helper.CoCreateInstance(kHelperProgId, nullptr, CLSCTX_LOCAL_SERVER));
    const LONG pid = serverPid(app);
    EXPECT_NE(0, pid);
    EXPECT_NE(static_cast<LONG>(GetCurrentProcessId()), pid) << "served out of process";
    EXPECT_EQ(pid, serverPid(helper)) << "both class objects in one process";

    // A script in another process, through IDispatch, while this client keeps the server alive.
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring script = std::wstring(folder) + L"atl_second_client.vbs";
    // The script lets go of its object before it quits: Wine runs no object down for a client
    // that ends holding one.
    std::ofstream(script.c_str()) << "Set o = CreateObject(\"AtlTest.ServerApp\")\r\npid = o.ProcessId\r\n"
                                     "Set o = Nothing\r\nWScript.Quit pid\r\n";
    EXPECT_EQ(static_cast<DWORD>(pid), runToEnd(L"cscript.exe //nologo \"" + script + L"\""));
    DeleteFileW(script.c_str());
}

TEST_F(AtlLocalServer, TheServerLeavesAfterTheIdleTimeoutAndANewClientGetsAFreshServer)
{
    CComPtr<IAtlTestServerObject> object;
    ASSERT_EQ(S_OK, object.CoCreateInstance(CLSID_AtlTestServerApp, nullptr, CLSCTX_LOCAL_SERVER));
    const LONG pid = serverPid(object);
    Handle process = openProcess(pid);
    Handle leaving = serverEvent(kLeavingEvent, static_cast<DWORD>(pid));
    ASSERT_TRUE(process.get() && leaving.get());

    object.Release();
    const Clock::time_point released = Clock::now();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(leaving.get(), 30000));
    const long long idle = msSince(released);
    EXPECT_GE(idle, 4500) << "the idle timeout is 5 s";
    EXPECT_LT(idle, 9000);

    // The old process is still in its pause; the new client must not reach it.
    ASSERT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.get(), 0));
    CComPtr<IAtlTestServerObject> fresh;
    ASSERT_EQ(S_OK, fresh.CoCreateInstance(CLSID_AtlTestServerApp, nullptr, CLSCTX_LOCAL_SERVER));
    const LONG freshPid = serverPid(fresh);
    EXPECT_NE(0, freshPid);
    EXPECT_NE(pid, freshPid);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 10000)) << "the old server ends";
    EXPECT_EQ(freshPid, serverPid(fresh)) << "the new client's server outlives the old one";
}

// A class object that a client holds, with the object it made released: the server counts down.
struct HeldClassObject {
    CComPtr<IClassFactory> factory;
    LONG pid = 0;

    HRESULT create(CComPtr<IAtlTestServerObject>& object) const
    {
        object.Release();
        return factory->CreateInstance(nullptr, IID_IAtlTestServerObject, reinterpret_cast<void**>(&object));
    }
};

HeldClassObject holdClassObject()
{
    HeldClassObject held;
    if (FAILED(CoGetClassObject(CLSID_AtlTestServerApp, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&held.factory))))
        return held;
    CComPtr<IAtlTestServerObject> object;
    if (SUCCEEDED(held.create(object)))
        held.pid = serverPid(object);
    return held;
}

// The idle exit stops taking activations, then looks again after its pause: a call that comes in
// meanwhile (a held class object making an object) keeps the server, and its class objects come
// back for the next activation.
TEST_F(AtlLocalServer, ACallDuringTheExitsPauseKeepsTheServerAndBringsItsClassObjectsBack)
{
    const HeldClassObject held = holdClassObject();
    ASSERT_NE(0, held.pid);
    Handle process = openProcess(held.pid);
    Handle suspended = serverEvent(kSuspendedEvent, static_cast<DWORD>(held.pid));
    ASSERT_TRUE(process.get() && suspended.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(suspended.get(), 30000)) << "the idle exit did not begin";

    CComPtr<IAtlTestServerObject> made;
    ASSERT_EQ(S_OK, held.create(made));
    EXPECT_EQ(held.pid, serverPid(made));
    CComPtr<IAtlTestServerObject> activated;
    ASSERT_EQ(S_OK, activated.CoCreateInstance(CLSID_AtlTestServerApp, nullptr, CLSCTX_LOCAL_SERVER));
    EXPECT_EQ(held.pid, serverPid(activated)) << "the class objects are registered again";
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.get(), 3000));
    EXPECT_EQ(held.pid, serverPid(made));

    made.Release();
    activated.Release();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 30000)) << "the server leaves once idle";
}

// Once the server has decided to leave, a class object still held refuses to make objects rather
// than hand out one whose server goes.
TEST_F(AtlLocalServer, AClassObjectOfALeavingServerRefusesToMakeObjects)
{
    const HeldClassObject held = holdClassObject();
    ASSERT_NE(0, held.pid);
    Handle process = openProcess(held.pid);
    Handle leaving = serverEvent(kLeavingEvent, static_cast<DWORD>(held.pid));
    ASSERT_TRUE(process.get() && leaving.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(leaving.get(), 30000));

    CComPtr<IAtlTestServerObject> late;
    EXPECT_EQ(CO_E_SERVER_STOPPING, held.create(late));
    EXPECT_FALSE(late);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 30000));
}

// The countdown runs from the start: a server that no client ever used leaves by itself.
TEST_F(AtlLocalServer, AServerNobodyUsesLeavesAfterTheIdleTimeout)
{
    StartedProcess server = startServer(L"-Embedding");
    ASSERT_TRUE(server.process.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(server.ready.get(), kStartTimeoutMs));
    const Clock::time_point ready = Clock::now();
    const DWORD ended = WaitForSingleObject(server.process.get(), 30000);
    EXPECT_EQ(WAIT_OBJECT_0, ended) << "a server nobody uses must leave";
    EXPECT_GE(msSince(ready), 4500) << "the idle timeout is 5 s";
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(server.process.get(), 1);
}

TEST_F(AtlLocalServer, TheCommandLineRegistersAndUnregisters)
{
    const std::wstring quoted = L"\"" + serverPath() + L"\"";
    const std::wstring appId = ATL::guidText(kServerAppId);
    const std::wstring typeLib = L"TypeLib\\" + ATL::guidText(LIBID_AtlTestServerLib) + L"\\1.0";
    auto checkRegistered = [&] {
        EXPECT_EQ(std::vector<std::wstring>(), registrationMismatches(kApp));
        EXPECT_EQ(std::vector<std::wstring>(), registrationMismatches(kHelper));
        for (const ExpectedClass* c : {&kApp, &kHelper}) {
            EXPECT_EQ(serverPath(), registryText(clsidKey(c->clsid) + L"\\LocalServer32").value_or(L"(missing)"));
            EXPECT_FALSE(registryKeyExists(clsidKey(c->clsid) + L"\\InprocServer32"));
        }
        EXPECT_EQ(kServerAppName, registryText(L"AppID\\" + appId).value_or(L"(missing)"));
        EXPECT_EQ(appId, registryText(std::wstring(L"AppID\\") + kServerExeKey, L"AppID").value_or(L"(missing)"));
        EXPECT_TRUE(registryKeyExists(typeLib));
    };
    auto checkUnregistered = [&] {
        EXPECT_EQ(std::vector<std::wstring>(), remainingKeys(kApp));
        EXPECT_EQ(std::vector<std::wstring>(), remainingKeys(kHelper));
        EXPECT_FALSE(registryKeyExists(L"AppID\\" + appId));
        EXPECT_FALSE(registryKeyExists(std::wstring(L"AppID\\") + kServerExeKey));
        EXPECT_FALSE(registryKeyExists(typeLib));
        EXPECT_TRUE(registryKeyExists(L"AppID"));
        EXPECT_TRUE(registryKeyExists(L"CLSID"));
    };

    // A registration rewrites the class key: what an older one left there goes.
    HKEY stale = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, (clsidKey(kApp.clsid) + L"\\Stale").c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &stale, nullptr));
    RegCloseKey(stale);
    EXPECT_EQ(0u, runToEnd(quoted + L" /regserver"));
    EXPECT_FALSE(registryKeyExists(clsidKey(kApp.clsid) + L"\\Stale"));
    checkRegistered();

    EXPECT_EQ(0u, runToEnd(quoted + L" -UNREGSERVER and more"));
    checkUnregistered();

    // Not a switch: the server runs instead, and registers nothing.
    StartedProcess running = startServer(L"/RegServerX");
    ASSERT_TRUE(running.process.get());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running.ready.get(), kStartTimeoutMs));
    EXPECT_FALSE(registryKeyExists(clsidKey(kApp.clsid)));
    TerminateProcess(running.process.get(), 0);
    WaitForSingleObject(running.process.get(), 10000);

    EXPECT_EQ(0u, runToEnd(quoted + L" -RegServer\ttrailing"));
    checkRegistered();
}

} // namespace
} // namespace atltest
