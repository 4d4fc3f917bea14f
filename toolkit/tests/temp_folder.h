/*
 * Gives a test its own folder on disk: the constructor creates it, operator/ and write_file place
 * files in it, and the destructor removes the tree through ztk::path. Files are read and written
 * with C streams, apart from the path class that the tests check.
 */
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "ztk/path.h"

namespace ztk_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class temp_folder {
public:
    temp_folder()
    {
        static unsigned int counter = 0;
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        // The process id separates test runs going on at once, the counter separates folders
        // within one run. No separator follows base, because GetTempPathA ends its result with a
        // backslash.
        std::snprintf(name, sizeof(name), "%sztk-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        m_path = name;
        CreateDirectoryA(name, nullptr);
    }
    ~temp_folder() { ztk::path(m_path.c_str()).remove(); }
    // Two copies would both remove the same folder.
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& str() const { return m_path; }
    // Builds text only and creates nothing; the name may span levels, such as x\y.
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

    // Writes bytes to a file inside the folder and returns its full path.
    std::string write_file(const std::string& name, const std::string& bytes) const
    {
        const std::string full = *this / name;
        // The parent folder must exist. If the open fails, nothing is written and the path is
        // returned all the same.
        if (std::FILE* stream = std::fopen(full.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), stream);
            std::fclose(stream);
        }
        return full;
    }

    static std::string read_file(const std::string& full)
    {
        std::string bytes;
        if (std::FILE* stream = std::fopen(full.c_str(), "rb")) {
            char block[512];
            std::size_t count;
            // The last block may be short: 1500 bytes arrive as 512, 512 and 476.
            while ((count = std::fread(block, 1, sizeof(block), stream)) > 0)
                bytes.append(block, count);
            std::fclose(stream);
        }
        return bytes;
    }

private:
    std::string m_path;
};

} // namespace ztk_test
