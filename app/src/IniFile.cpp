/*
 * Passes the stored path to a Windows private-profile call in each operation and leaves that
 * call's return value in result. The two list operations hand the filled buffer to split, which
 * refills a member vector. They return references to those members, so a repeated call changes a
 * list the caller still holds.
 */
#include "IniFile.h"

#include <windows.h>

namespace {

constexpr DWORD kValueChars = 255;
constexpr DWORD kKeyNamesChars = 90;
constexpr DWORD kListBytes = 2000;

// The non-empty strings of a list of zero-terminated strings.
void split(const char* buffer, DWORD length, std::vector<ztk::string>& list)
{
    list.clear();
    for (DWORD start = 0; start < length;) {
        // For "a=1", zero, "b=2", zero with length 8, start goes 0, 4, 8: two entries, then the
        // loop ends.
        const ztk::string entry(buffer + start);
        if (!entry.empty())
            list.push_back(entry);
        start += static_cast<DWORD>(entry.size()) + 1;
    }
}

} // namespace

ztk::string IniFile::readString(const ztk::string& section, const ztk::string& key)
{
    char value[kValueChars] = {};
    result = static_cast<long>(
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, kValueChars, filePath.c_str()));
    return value;
}

long IniFile::writeString(const ztk::string& section, const ztk::string& key, const ztk::string& value)
{
    result = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), filePath.c_str());
    return result;
}

bool IniFile::hasSection(const ztk::string& section)
{
    char keys[kKeyNamesChars] = {};
    // A null key makes Windows list the key names. Only the count is used, so a list cut to fit 90
    // characters still answers true.
    result = static_cast<long>(GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, kKeyNamesChars, filePath.c_str()));
    return result > 0;
}

const std::vector<ztk::string>& IniFile::getSectionNames()
{
    char names[kListBytes] = {};
    const DWORD length = GetPrivateProfileSectionNamesA(names, kListBytes, filePath.c_str());
    result = static_cast<long>(length);
    split(names, length, sectionNames);
    return sectionNames;
}

const std::vector<ztk::string>& IniFile::getSectionLines(const ztk::string& section)
{
    char lines[kListBytes] = {};
    const DWORD length = GetPrivateProfileSectionA(section.c_str(), lines, kListBytes, filePath.c_str());
    result = static_cast<long>(length);
    split(lines, length, sectionLines);
    return sectionLines;
}
