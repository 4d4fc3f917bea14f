/*
 * Finds the running executable's folder and lists the plug-in files in it; a failed folder lookup
 * gives an empty text, which the listing turns into an empty list instead of an error.
 */
#include "PluginDiscovery.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <io.h>

namespace CKavrel {
namespace {

std::wstring lowerCase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

} // namespace

std::wstring programFolder()
{
    std::wstring path(1024, L'\0');
    // A result that fills the buffer means the path was cut, so the buffer doubles and the call
    // repeats: a 1500-character path fails at 1024 and fits at 2048.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, static_cast<size_t>(PathFindFileNameW(path.c_str()) - path.c_str()));
}

std::vector<std::wstring> findPluginFiles(std::wstring folder)
{
    std::vector<std::wstring> names;
    if (folder.empty())
        return names;
    if (folder.back() != L'/' && folder.back() != L'\\')
        folder += L'\\';
    _wfinddata64i32_t found{};
    const intptr_t search = _wfindfirst64i32((folder + L"*.ckvp").c_str(), &found);
    if (search == -1)
        return names;
    // The first match is already in found, so it is tested before the next one is fetched.
    do {
        if (!(found.attrib & _A_SUBDIR))
            names.emplace_back(found.name);
    } while (_wfindnext64i32(search, &found) == 0);
    _findclose(search);
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return lowerCase(a) < lowerCase(b); });
    for (std::wstring& name : names)
        name = folder + name;
    return names;
}

} // namespace CKavrel
