/*
 * Compares what a class registration left in the registry with what a test expects, and finds the
 * folder of the running executable. Both registry checks build their paths from clsidKey and the
 * two ProgIDs, and report differences as text, so a failing test can print them and an empty list
 * means success.
 */
#include "TestSupport.h"

#include <atlbase.h>

#include <vector>

namespace {

// The test executable's own module, so that its objects take and drop module locks.
class TestExeModule : public ATL::CAtlModuleT<TestExeModule> {};
// A global, so it is constructed before main runs the tests.
TestExeModule _AtlModule;

} // namespace

namespace atltest {

std::wstring clsidKey(REFCLSID clsid)
{
    return L"CLSID\\" + ATL::guidText(clsid);
}

std::vector<std::wstring> registrationMismatches(const ExpectedClass& expected)
{
    const std::wstring clsid = ATL::guidText(expected.clsid);
    const std::wstring key = clsidKey(expected.clsid);
    struct Value {
        std::wstring key;
        const wchar_t* name;
        std::optional<std::wstring> expected;
    };
    // A null name means the key's default value. libid is dereferenced without a check and must be
    // set, whereas a null appId turns into "no such value expected".
    const Value values[] = {
        {key, nullptr, expected.description},
        {key + L"\\ProgID", nullptr, expected.progId},
        {key + L"\\VersionIndependentProgID", nullptr, expected.versionIndependentProgId},
        {key + L"\\TypeLib", nullptr, ATL::guidText(*expected.libid)},
        {key, L"AppID", expected.appId ? std::optional(ATL::guidText(*expected.appId)) : std::nullopt},
        {expected.progId, nullptr, expected.description},
        {std::wstring(expected.progId) + L"\\CLSID", nullptr, clsid},
        {expected.versionIndependentProgId, nullptr, expected.description},
        {std::wstring(expected.versionIndependentProgId) + L"\\CLSID", nullptr, clsid},
        {std::wstring(expected.versionIndependentProgId) + L"\\CurVer", nullptr, expected.progId},
    };
    std::vector<std::wstring> mismatches;
    for (const Value& value : values) {
        const std::optional<std::wstring> actual = registryText(value.key, value.name);
        // Two empty optionals compare equal, so an expected absence passes, and an AppID value
        // that should not be there is reported.
        if (actual != value.expected)
            mismatches.push_back(value.key + L" " + (value.name ? value.name : L"(default)") + L" = " +
                                 actual.value_or(L"(missing)"));
    }
    // Programmable is a bare marker key, so its existence is tested and not a value.
    if (!registryKeyExists(key + L"\\Programmable"))
        mismatches.push_back(key + L"\\Programmable missing");
    return mismatches;
}

std::vector<std::wstring> remainingKeys(const ExpectedClass& expected)
{
    std::vector<std::wstring> remaining;
    // These three are the top keys of the class; the subkeys checked above cannot outlive them.
    for (const std::wstring& key : {clsidKey(expected.clsid), std::wstring(expected.progId),
                                    std::wstring(expected.versionIndependentProgId)}) {
        if (registryKeyExists(key))
            remaining.push_back(key);
    }
    return remaining;
}

std::wstring binFolder()
{
    // A null module name means the process's executable. The + 1 keeps the backslash: C:\t\a.exe
    // gives C:\t\.
    std::wstring path = ATL::moduleFileName(GetModuleHandleW(nullptr));
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

} // namespace atltest
