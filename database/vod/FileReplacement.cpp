/*
 * Swaps files by renaming and tidies up after swaps that were cut short. `replace_file` moves the
 * old file aside, moves the new one in, and renames the old one back if that fails. The ".old" and
 * ".tmp" endings given here are what `recover_interrupted_replacement` later searches for, so the
 * names and the search must change together.
 */
#include "vod/FileReplacement.h"

#include "vod/VodError.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vod {

namespace {

// The process id separates processes and the atomic counter separates calls within one, as in
// ".812.1" and then ".812.2".
std::string uniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    return "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
}

struct Leftover {
    std::string path;
    uint64_t written;
    bool movedAside;
};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The search pattern also matches other neighbours, such as "<path>.checked", so only the two
// known endings are kept. The search returns bare names, which is why the folder, with its slash,
// is put back in front.
std::vector<Leftover> leftoversOf(const std::string& path)
{
    std::vector<Leftover> found;
    const size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((path + ".*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const bool old = endsWith(name, ".old");
        if (old || endsWith(name, ".tmp"))
            found.push_back({folder + name,
                             (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                 data.ftLastWriteTime.dwLowDateTime,
                             old});
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

} // namespace

std::string temporary_path_for(const std::string& path)
{
    return path + uniqueSuffix() + ".tmp";
}

std::string move_aside(const std::string& path)
{
    const std::string aside = path + uniqueSuffix() + ".old";
    // Without flags the rename does not overwrite an existing file. A rename that fails for
    // whatever reason gives an empty name.
    return MoveFileExA(path.c_str(), aside.c_str(), 0) ? aside : std::string();
}

void delete_moved_aside(const std::string& aside)
{
    // A read-only file cannot be deleted, so its attributes are reset first.
    SetFileAttributesA(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(aside.c_str());
}

void replace_file(const std::string& from, const std::string& path)
{
    const std::string aside = move_aside(path);
    if (!MoveFileExA(from.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // Read before the rename back, which could overwrite the error to be reported.
        const DWORD error = GetLastError();
        if (!aside.empty())
            MoveFileExA(aside.c_str(), path.c_str(), 0);
        throw Error("cannot replace '" + path + "' (error " + std::to_string(error) + ")");
    }
    if (!aside.empty())
        delete_moved_aside(aside);
}

void recover_interrupted_replacement(const std::string& path)
{
    std::vector<Leftover> leftovers = leftoversOf(path);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const Leftover* newest = nullptr;
        // Only moved-aside files qualify, since a temporary one may be incomplete. Of two with
        // write times 100 and 200 the second is taken; on a tie the first found stays.
        for (const Leftover& leftover : leftovers)
            if (leftover.movedAside && (!newest || leftover.written > newest->written))
                newest = &leftover;
        if (newest)
            MoveFileExA(newest->path.c_str(), path.c_str(), 0);
    }
    // The file just put back no longer exists under its leftover name, so the test skips it.
    for (const Leftover& leftover : leftovers)
        if (GetFileAttributesA(leftover.path.c_str()) != INVALID_FILE_ATTRIBUTES)
            delete_moved_aside(leftover.path);
}

} // namespace vod
