/*
 * Decides whether a file can be taken for a compiled database from its first 20 bytes and its
 * length alone. The file version reads those bytes and leaves the verdict to the memory version.
 */
#include "vod/VodFormat.h"

#include <windows.h>

namespace vod {

bool has_valid_header(const uint8_t* bytes, size_t available, uint64_t fileSize)
{
    if (fileSize > 0xFFFFFFFFull)
        return false;
    // Bytes past what could be read count as zero.
    uint8_t start[20] = {};
    std::memcpy(start, bytes, available < sizeof start ? available : sizeof start);
    return std::memcmp(start, kFormatId, sizeof kFormatId) == 0 &&
           word_at(start, header::kFileSizeOffset) == fileSize;
}

bool is_valid_file(const std::string& path)
{
    // Others may read, rename or delete the file meanwhile; while someone has it open for writing,
    // the open fails and the answer is false.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    uint8_t start[20] = {};
    DWORD read = 0;
    const bool valid = GetFileSizeEx(file, &size) &&
                       ReadFile(file, start, sizeof start, &read, nullptr) &&
                       has_valid_header(start, read, static_cast<uint64_t>(size.QuadPart));
    CloseHandle(file);
    return valid;
}

} // namespace vod
