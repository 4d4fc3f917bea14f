/*
 * Builds the key's path from the product's names and version, and creates the key with its one
 * default value when it cannot be opened. Because the default is written only after the open
 * failed, a setting changed later is kept.
 */
#include "DocKeeperKey.h"

#include <windows.h>

namespace DocKeeperKey {

ztk::string path(const ztk::string& company, const ztk::string& application, const Zcm::Version& version)
{
    ztk::string text;
    text.format("Software\\%s\\%s %u.%u\\DocKeeper", company.c_str(), application.c_str(),
                static_cast<unsigned>(version.getMajor()), static_cast<unsigned>(version.getMinor()));
    return text;
}

Outcome prepare(const ztk::string& keyPath)
{
    HKEY key = nullptr;
    // The open asks for write access, so a key that can be read but not written goes on to the
    // create call as well.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return Outcome::existed;
    }
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return Outcome::notCreated;
    const DWORD check = 0;
    RegSetValueExA(key, "CheckAssociationsAtStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&check), sizeof check);
    RegCloseKey(key);
    return Outcome::created;
}

} // namespace DocKeeperKey
