// Scratch files for the image file tests.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace adaptertest {

// The folder is created on every call, which does nothing when it already exists.
inline std::filesystem::path scratchFolder()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) / "kvadapter5";
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string writeFile(const std::string& name, const std::string& bytes)
{
    const auto path = scratchFolder() / name;
    // Binary mode keeps CR LF untranslated. The temporary stream closes at the semicolon, so the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace adaptertest
