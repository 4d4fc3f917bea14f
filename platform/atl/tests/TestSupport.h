// Helpers of the ATL layer's tests: registry reads under HKEY_CLASSES_ROOT and file locations.
#pragma once

#include "ClassesRegistry.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace atltest {

// A text value (the default value when name is null), or nothing when key or value is missing.
using kvtest::registryKeyExists;
using kvtest::registryText;

// The folder of the test binaries, with a trailing backslash.
std::wstring binFolder();

// The keys that every registered class has, whatever serves it.
struct ExpectedClass {
    CLSID clsid;
    const wchar_t* description;
    const wchar_t* progId;
    const wchar_t* versionIndependentProgId;
    const GUID* libid;
    const GUID* appId; // null: the CLSID key has no AppID value
};
// One line per key or value that differs from the expectation; empty when all match.
std::vector<std::wstring> registrationMismatches(const ExpectedClass& expected);
// The keys of the class that are still there; empty when all are gone.
std::vector<std::wstring> remainingKeys(const ExpectedClass& expected);

std::wstring clsidKey(REFCLSID clsid);

} // namespace atltest
