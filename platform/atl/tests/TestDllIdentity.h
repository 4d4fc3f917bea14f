// What the test dll registers, shared with its client.
#pragma once

#include <windows.h>

namespace atltest {

// {5D7E0C3F-6A4B-4F0E-9C21-8B3F52A1E401}
constexpr GUID kDllAppId = {0x5d7e0c3f, 0x6a4b, 0x4f0e, {0x9c, 0x21, 0x8b, 0x3f, 0x52, 0xa1, 0xe4, 0x01}};
constexpr wchar_t kDllAppName[] = L"AtlTestDll";
// Given to the module as part of kAppId; it differs from the file name in case alone, which
// registry key lookups ignore.
constexpr wchar_t kDllModuleKey[] = L"atl_test_dll.DLL";
constexpr wchar_t kDllFileName[] = L"atl_test_dll.dll";

// Each versioned ProgID is the version-independent one plus ".1"; registrationMismatches expects
// CurVer to lead from the second to the first.
constexpr wchar_t kFreeProgId[] = L"AtlTest.Free.1";
constexpr wchar_t kFreeVersionIndependentProgId[] = L"AtlTest.Free";
constexpr wchar_t kBothProgId[] = L"AtlTest.Both.1";
constexpr wchar_t kBothVersionIndependentProgId[] = L"AtlTest.Both";
constexpr wchar_t kNeutralProgId[] = L"AtlTest.Neutral.1";
constexpr wchar_t kNeutralVersionIndependentProgId[] = L"AtlTest.Neutral";

} // namespace atltest
