// The start-up file's folders stay inside the program's folder tree: a table of forms, then a
// seeded run of generated paths, each either refused or resolving inside the tree.
#include "ComponentFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

using Zfw::Mfc::App::componentFolder;
using Zfw::Mfc::App::isComponentFileName;

namespace {

// The closing backslash matters to insideProgram, which uses this string as a prefix: a neighbour
// such as "C:\Program\App2" then does not count as inside.
const ztk::string kProgram = "C:\\Program\\App\\";

// Windows itself collapses the dots here, independently of componentFolder's own rules. The call
// returns 0 on failure and the size it needs when the buffer is too small, so both cases give an
// empty string.
std::string resolved(const ztk::string& path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : std::string();
}

bool insideProgram(const ztk::string& folder)
{
    // The added backslash lets the program folder itself match: "C:\Program\App" becomes
    // "C:\Program\App\". A path that could not be resolved becomes "\" and counts as outside.
    const std::string full = resolved(folder) + "\\";
    return _strnicmp(full.c_str(), kProgram.c_str(), kProgram.size()) == 0;
}

} // namespace

TEST(ComponentFolder, FormsThatLeaveTheTreeAreRefused)
{
    struct Case {
        const char* relative;
        const char* folder; // null: refused
    } cases[] = {
        {"modules", "C:\\Program\\App\\modules"},
        {"modules\\sub", "C:\\Program\\App\\modules\\sub"},
        {"modules/sub", "C:\\Program\\App\\modules\\sub"},
        {".", "C:\\Program\\App\\."},
        {"", nullptr},
        {"..", nullptr},
        {"..\\Other", nullptr},
        {"modules\\..\\..\\Other", nullptr},
        {"modules\\..", nullptr},
        {"modules\\.. \\x", nullptr},
        {"modules\\...\\x", nullptr},
        {"../Other", nullptr},
        {"\\Windows", nullptr},
        {"/Windows", nullptr},
        {"\\\\server\\share", nullptr},
        {"C:\\Windows", nullptr},
        {"C:Windows", nullptr},
        {"modules:stream", nullptr},
    };
    for (const Case& c : cases) {
        // A preset value shows that a refusal leaves the caller's folder untouched.
        ztk::string folder = "unchanged";
        EXPECT_EQ(componentFolder(kProgram, c.relative, folder), c.folder != nullptr) << c.relative;
        EXPECT_EQ(folder, c.folder ? c.folder : "unchanged") << c.relative;
    }

    for (const char* name : {"a.zcm", "*.zcm", "a b.zcm"})
        EXPECT_TRUE(isComponentFileName(name)) << name;
    for (const char* name : {"", "..", "sub\\a.zcm", "../a.zcm", "C:a.zcm", "\\a.zcm"})
        EXPECT_FALSE(isComponentFileName(name)) << name;
}

TEST(ComponentFolder, GeneratedPathsAreRefusedOrStayInside)
{
    // Pieces are joined without a separator, so they also merge into new forms: ".." and "." give
    // "...", "C:" and "m" give "C:m".
    const char* const pieces[] = {"..", ".", "...", ".. ", " ..", "m", "sub", "\\", "/", "\\\\", ":", "C:", " ",
                                  "?", "*", "%TEMP%", "~1", "a.zcm"};
    // A fixed seed makes a failing path come up again on the next run.
    std::mt19937 random(47);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        ztk::string relative;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int j = 0; j < count; ++j)
            relative += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        ztk::string folder;
        if (componentFolder(kProgram, relative, folder)) {
            ++accepted;
            EXPECT_TRUE(insideProgram(folder)) << relative << " -> " << folder;
        }
    }
    // Without this the test would also pass if every path were refused.
    EXPECT_GT(accepted, 0);
}
