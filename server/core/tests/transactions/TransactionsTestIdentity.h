// What the transactions' test local server registers, shared with its clients.
#pragma once

#include <windows.h>

#include <string>

namespace txtest {

// {9389B442-4188-413F-99CA-F300B56BBC84}
constexpr GUID kServerAppId = {0x9389b442, 0x4188, 0x413f, {0x99, 0xca, 0xf3, 0x00, 0xb5, 0x6b, 0xbc, 0x84}};
constexpr wchar_t kServerAppName[] = L"TransactionsTestServer";
constexpr wchar_t kServerExeKey[] = L"transactions_test_server.exe";
constexpr wchar_t kServerProgId[] = L"KavrelTest.TransactionsServer.1";
constexpr wchar_t kServerVersionIndependentProgId[] = L"KavrelTest.TransactionsServer";

// The client process's ready event, named per client process.
inline std::wstring clientReadyEventName(DWORD pid)
{
    return L"KavrelTest.TransactionsClient.Ready." + std::to_wstring(pid);
}

} // namespace txtest
