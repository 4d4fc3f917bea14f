// Reading HKEY_CLASSES_ROOT in tests of COM registration.
#pragma once

#include <optional>
#include <string>

namespace kvtest {

// The string value `name` (null: the default value) of a key under HKEY_CLASSES_ROOT.
std::optional<std::wstring> registryText(const std::wstring& key, const wchar_t* name = nullptr);
bool registryKeyExists(const std::wstring& key);

} // namespace kvtest
