/*
 * Finds the application's data and temporary folders, creates them when needed and can empty the
 * temporary one. An environment variable takes precedence over the system's default location, and
 * either result passes through createFolderChain before it is returned. Failures to find or create
 * a folder are thrown. Clearing works by mutual recursion between removeContents and removeEntry
 * and carries on past entries it cannot delete.
 */
#include "cmn/ApplicationFolders.h"

#include "cmn/SystemError.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

namespace cmn {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// "D:\tmp\\" becomes "D:\tmp", while "C:\" stays as it is.
std::string withoutTrailingSeparators(std::string path)
{
    // A drive root keeps its separator: "C:" alone would name the drive's current folder.
    while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Where the folders that may need creating begin: after "\\server\share" of a UNC path.
size_t firstCreatableSeparator(const std::string& path)
{
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1]))
        return 1;
    // In "\\srv\share\a\b" the second separator after the prefix is at index 11, so the result is
    // 12 and the first folder tried is "\\srv\share\a".
    size_t separators = 0;
    for (size_t i = 2; i < path.size(); ++i)
        if (isSeparator(path[i]) && ++separators == 2)
            return i + 1;
    return path.size();
}

void createFolderChain(const std::string& path)
{
    // Runs up to and including path.size() so that the last folder is made too. "C:\a\b" gives the
    // prefixes "C:", which is skipped, then "C:\a" and "C:\a\b".
    for (size_t i = firstCreatableSeparator(path); i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        const std::string prefix = path.substr(0, i);
        if (prefix.back() == ':' || isFolder(prefix))
            continue;
        // Another process may create the folder after the check above, so an existing name is no
        // error here.
        if (!CreateDirectoryA(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throwLastError("cannot create folder '" + prefix + "'");
    }
    // Catches a file that already has the folder's name, which the loop lets pass.
    if (!isFolder(path))
        throw SystemError("'" + path + "' is not a folder", ERROR_DIRECTORY);
}

std::string defaultDataFolder()
{
    char roaming[MAX_PATH] = {};
    const HRESULT hr = SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                        SHGFP_TYPE_CURRENT, roaming);
    if (FAILED(hr))
        throw SystemError("cannot find the application data folder", static_cast<DWORD>(hr));
    return withoutTrailingSeparators(roaming) + "\\Kavrel";
}

std::string defaultTempFolder()
{
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        throwLastError("cannot find the temporary folder");
    // GetTempPathA returns a path ending in a backslash, which is removed before the subfolder is
    // added.
    return withoutTrailingSeparators(temp) + "\\KavrelApp";
}

std::string existingFolder(const char* variable, std::string (*fallback)())
{
    const char* overridden = std::getenv(variable);
    // An unset or empty variable selects the fallback. A set one names the folder itself; no
    // application subfolder is added.
    const std::string folder = overridden && *overridden ? withoutTrailingSeparators(overridden) : fallback();
    createFolderChain(folder);
    return folder;
}

bool isLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void removeEntry(const std::string& path, DWORD attributes);

void removeContents(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        // Following "." or ".." would recurse into this folder again or climb to its parent.
        if (name != "." && name != "..")
            removeEntry(folder + "\\" + name, found.dwFileAttributes);
    } while (FindNextFileA(search, &found));
    // Closed before returning, because an open search handle would keep the caller from removing
    // this folder.
    FindClose(search);
}

void removeEntry(const std::string& path, DWORD attributes)
{
    // Windows refuses to delete read-only entries, so the attribute is cleared first.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    // A linked folder goes as the link: what it points at is not ours.
    if (!isLink(attributes))
        removeContents(path);
    // Succeeds only on an empty folder or a link; if a file inside could not be deleted, its
    // parent folders stay as well.
    RemoveDirectoryA(path.c_str());
}

} // namespace

std::string getKavrelApplicationDataFolderPath()
{
    return existingFolder(kApplicationDataFolderVariable, &defaultDataFolder);
}

std::string getKavrelApplicationTempFolderPath()
{
    return existingFolder(kApplicationTempFolderVariable, &defaultTempFolder);
}

void clearKavrelApplicationTempFolder()
{
    try {
        // Empties the folder but keeps it, creating it first if it is missing. With the variable
        // set, the folder it names is the one emptied.
        removeContents(getKavrelApplicationTempFolderPath());
    } catch (const std::exception&) {
        // No folder: nothing to clear.
    }
}

} // namespace cmn
