// What the test local server registers and the named events it signals, shared with its client.
#pragma once

#include <windows.h>

#include <string>

namespace atltest {

// {5D7E0C4F-6A4B-4F0E-9C21-8B3F52A1E401}
constexpr GUID kServerAppId = {0x5d7e0c4f, 0x6a4b, 0x4f0e, {0x9c, 0x21, 0x8b, 0x3f, 0x52, 0xa1, 0xe4, 0x01}};
constexpr wchar_t kServerAppName[] = L"AtlTestServer";
constexpr wchar_t kServerExeKey[] = L"atl_test_server.exe";

constexpr wchar_t kAppProgId[] = L"AtlTest.ServerApp.1";
constexpr wchar_t kAppVersionIndependentProgId[] = L"AtlTest.ServerApp";
constexpr wchar_t kAppDescription[] = L"AtlTestServerApp Class";
constexpr wchar_t kHelperProgId[] = L"AtlTest.ServerHelper.1";
constexpr wchar_t kHelperVersionIndependentProgId[] = L"AtlTest.ServerHelper";
constexpr wchar_t kHelperDescription[] = L"AtlTestServerHelper Class";

// Started with this word, the server waits between registering and resuming its class objects.
constexpr wchar_t kHoldResumeSwitch[] = L"HoldResume";
constexpr DWORD kHoldResumeMs = 3000;

// How long the server's own steps after the message loop take.
constexpr DWORD kPostLoopStepsMs = 1000;

// Manual-reset events named per server process: class objects registered, pre-loop steps done,
// class objects first revoked by the idle exit, post-loop steps begun.
inline std::wstring serverEventName(const wchar_t* what, DWORD pid)
{
    return std::wstring(L"AtlTestServer.") + what + L"." + std::to_wstring(pid);
}
constexpr wchar_t kRegisteredEvent[] = L"Registered";
constexpr wchar_t kReadyEvent[] = L"Ready";
constexpr wchar_t kSuspendedEvent[] = L"Suspended";
constexpr wchar_t kLeavingEvent[] = L"Leaving";

} // namespace atltest
