/*
 * Reads the merged class registrations through the Win32 registry calls, turning every failure
 * into an empty optional or false.
 */
#include "ClassesRegistry.h"

#include <windows.h>

#include <vector>

namespace kvtest {

std::optional<std::wstring> registryText(const std::wstring& key, const wchar_t* name)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    // The size is the one the first call reported, so a value that has grown since fails here and
    // gives nullopt.
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text.data());
}

bool registryKeyExists(const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

} // namespace kvtest
