/*
 * Lists the files of one folder that match a bare name mask, giving an empty list when the mask or
 * the folder cannot be used.
 */
#include "ModuleFiles.h"

#include <windows.h>

#include <algorithm>

#include "ztk/path.h"

namespace Zcm {

namespace {

bool hasPathPart(const ztk::string& mask)
{
    return mask.find_first_of("\\/:") != ztk::string::npos;
}

ztk::string fullFolder(const ztk::string& folder)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(folder.empty() ? "." : folder.c_str(), MAX_PATH, full, nullptr);
    // Zero means the call failed; MAX_PATH or more is the size it would have needed, so the buffer
    // holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return ztk::string();
    return ztk::string(full);
}

} // namespace

std::vector<ztk::string> listModuleFiles(const ztk::string& folder, const ztk::string& mask)
{
    std::vector<ztk::string> files;
    if (mask.empty() || hasPathPart(mask))
        return files;
    const ztk::string base = fullFolder(folder);
    if (base.empty())
        return files;

    ztk::path_list entries;
    ztk::path(base).get_entries(entries, mask.c_str(), true);
    for (const auto& entry : entries) {
        // The system's search also matches short names ("*.zcm" finds "x.zcmx"): check again.
        if (!entry->is_directory() && entry->match_spec(mask.c_str()))
            files.push_back(entry->c_str());
    }
    std::sort(files.begin(), files.end(), [](const ztk::string& a, const ztk::string& b) {
        const int folded = _stricmp(a.c_str(), b.c_str());
        // Paths that differ only in case compare equal when folded; the case-sensitive comparison
        // then gives them a fixed order.
        return folded != 0 ? folded < 0 : a < b;
    });
    return files;
}

} // namespace Zcm
