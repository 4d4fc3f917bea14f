// The module's registration, run with HKEY_CLASSES_ROOT redirected to a scratch key of this
// process: what registering writes, and that unregistering removes all of it again.
#include "CKavrel5Adapter.h"

#include <gtest/gtest.h>

#include <atl/AtlRegistrar.h>

#include <windows.h>

#include <optional>
#include <string>

namespace {

// Registers the adapter DLL into a per-user scratch key, compares the keys written with a table of
// classes, then unregisters and looks for leftovers. HKEY_CLASSES_ROOT is redirected only around
// the two entry point calls; the checks read through the scratch handle itself. The same class
// table drives both the check after registering and the one after unregistering, so a new class
// needs one new row.
constexpr wchar_t kScratch[] = L"Software\\Orvane\\CKavrelTests\\Classes";

// A null name reads the key's default value. A missing value, one that is not REG_SZ or one too
// long for the buffer gives nullopt, which compares unequal to any expected text.
std::optional<std::wstring> text(HKEY root, const std::wstring& key, const wchar_t* name = nullptr)
{
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool exists(HKEY root, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

DWORD subkeyCount(HKEY root)
{
    DWORD count = 0;
    RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    return count;
}

TEST(AdapterRegistration, WritesClassesAndRemovesEverything)
{
    // Clears what an aborted earlier run may have left, since old keys could satisfy the checks
    // below.
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    HKEY scratch = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &scratch, nullptr),
              ERROR_SUCCESS);
    HMODULE module = LoadLibraryW(L"CKavrel5Adapter.dll");
    ASSERT_TRUE(module);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<Entry>(GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<Entry>(GetProcAddress(module, "DllUnregisterServer"));
    ASSERT_TRUE(registerServer && unregisterServer);

    // A locale set on purpose before registering, so the comparison afterwards shows whether
    // registration leaves the thread's locale as it found it.
    const LCID german = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    SetThreadLocale(german);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch), ERROR_SUCCESS);
    const HRESULT registered = registerServer();
    // Lifted before any result is checked, so that a failing check cannot leave the whole process
    // with a redirected HKEY_CLASSES_ROOT.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(registered, S_OK);
    EXPECT_EQ(GetThreadLocale(), german);

    // The name column forms the ProgID and can differ in case from the CLSID's identifier:
    // CLSID_buffer is expected as CKavrel.Buffer.
    const struct {
        const CLSID& clsid;
        const wchar_t* name;
        const wchar_t* description;
    } classes[] = {{CLSID_Util, L"Util", L"Util Class"},
                   {CLSID_buffer, L"Buffer", L"Buffer Class"},
                   {CLSID_Record, L"Record", L"Record Class"},
                   {CLSID_KavrelEngine, L"KavrelEngine", L"KavrelEngine Class"},
                   {CLSID_i2c, L"I2C", L"I2C Class"},
                   {CLSID_I2C2Connection, L"I2C2Connection", L"I2C2Connection Class"},
                   {CLSID_Settings, L"Settings", L"Settings Class"},
                   {CLSID_InMemorySettings, L"InMemorySettings", L"InMemorySettings Class"}};
    for (const auto& c : classes) {
        const std::wstring key = L"CLSID\\" + ATL::guidText(c.clsid);
        const std::wstring progId = std::wstring(L"CKavrel.") + c.name;
        EXPECT_EQ(text(scratch, key), c.description);
        // The entries must lead to each other: for Util the CLSID key names CKavrel.Util.1 and
        // CKavrel.Util, CKavrel.Util's CurVer names CKavrel.Util.1, and that key's CLSID leads
        // back to the class.
        EXPECT_EQ(text(scratch, key + L"\\ProgID"), progId + L".1");
        EXPECT_EQ(text(scratch, key + L"\\VersionIndependentProgID"), progId);
        EXPECT_TRUE(exists(scratch, key + L"\\Programmable"));
        EXPECT_EQ(text(scratch, key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(text(scratch, key + L"\\TypeLib"), L"{4F4A558E-8232-4CD9-9CD2-51E285BBEA89}");
        EXPECT_EQ(text(scratch, progId + L"\\CurVer"), progId + L".1");
        EXPECT_EQ(text(scratch, progId + L".1\\CLSID"), ATL::guidText(c.clsid));
    }
    // Document has a CLSID constant but must not be creatable through the registry, so neither its
    // ProgID nor its CLSID key may appear.
    EXPECT_FALSE(exists(scratch, L"CKavrel.Document"));
    EXPECT_FALSE(exists(scratch, L"CLSID\\" + ATL::guidText(CLSID_Document)));
    // The library's own key, under the same GUID that each class's TypeLib entry refers to.
    EXPECT_TRUE(exists(scratch, L"TypeLib\\{4F4A558E-8232-4CD9-9CD2-51E285BBEA89}\\1.0"));

    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch), ERROR_SUCCESS);
    const HRESULT unregistered = unregisterServer();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(unregistered, S_OK);
    // The three parent keys may stay, but must be empty; a parent that is gone altogether passes
    // too.
    for (const wchar_t* root : {L"CLSID", L"TypeLib", L"Interface"}) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(scratch, root, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            EXPECT_EQ(subkeyCount(child), 0u) << root;
            RegCloseKey(child);
        }
    }
    for (const auto& c : classes) {
        const std::wstring progId = std::wstring(L"CKavrel.") + c.name;
        EXPECT_FALSE(exists(scratch, progId)) << progId;
        EXPECT_FALSE(exists(scratch, progId + L".1")) << progId;
    }
    RegCloseKey(scratch);
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    // The locale belongs to the thread, so without this later tests on it would run under the
    // German one.
    SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
}

} // namespace
