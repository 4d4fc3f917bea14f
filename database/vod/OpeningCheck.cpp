#include "vod/OpeningCheck.h"

#include "vod/ContentDigest.h"
#include "vod/VodValidation.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>

namespace vod {

namespace {

std::string recordText(size_t size, uint64_t digest)
{
    char text[96];
    std::snprintf(text, sizeof text, "checked databases.vod: size %zu digest %016" PRIx64 "\n", size, digest);
    return text;
}

bool recordSays(const std::string& path, const std::string& expected)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char text[128];
    DWORD read = 0;
    const bool same = ReadFile(file, text, sizeof text, &read, nullptr) && read == expected.size() &&
                      expected.compare(0, expected.size(), text, read) == 0;
    CloseHandle(file);
    return same;
}

void writeRecord(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;  // a folder we may not write: every opening checks the whole file
    DWORD written = 0;
    const bool complete = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size();
    CloseHandle(file);
    if (!complete)
        DeleteFileA(path.c_str());
}

} // namespace

std::string check_record_path(const std::string& path)
{
    return path + ".checked";
}

std::string find_damage_at_opening(const std::string& path, const uint8_t* base, size_t size)
{
    if (!base)
        return find_damage(base, size);
    const std::string record = check_record_path(path);
    const std::string expected = recordText(size, content_digest(base, size));
    if (recordSays(record, expected))
        return {};
    std::string damage = find_damage(base, size);
    if (damage.empty())
        writeRecord(record, expected);
    return damage;
}

} // namespace vod
