// What identifies the core server in the registry.
#pragma once

#include <windows.h>

namespace CKavrel {

// {baa413df-48ad-4e2b-a889-c1f2a7b28c70}
inline constexpr GUID kAppId = {0xbaa413df, 0x48ad, 0x4e2b, {0xa8, 0x89, 0xc1, 0xf2, 0xa7, 0xb2, 0x8c, 0x70}};
inline constexpr wchar_t kAppName[] = L"CKavrel7";
inline constexpr wchar_t kExecutableKey[] = L"CKavrel.EXE";

// The shared library "CKavrel7" travels in the executable as TYPELIB resource 2, next to the
// server's own library (resource 1), so that registering the server describes every interface
// it serves.
inline constexpr wchar_t kSharedTypeLibResource[] = L"2";

} // namespace CKavrel
