/*
 * Lists the "*.xml" files of a folder with the Win32 find functions, each with its latest change
 * time; list_xml_files runs the same listing and drops the times.
 */
#include "vod/XmlFileList.h"

#include <windows.h>

#include <algorithm>

namespace vod {

namespace {

uint64_t ticks(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::vector<XmlFileChange> list_xml_file_changes(const std::string& folder)
{
    std::vector<XmlFileChange> files;
    if (folder.empty())
        return files;
    std::string prefix = folder;
    // "C:/db/" stays as it is, while "C:/db" gets a backslash, since the prefix also starts each
    // returned path.
    if (prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileExA((prefix + "*.xml").c_str(), FindExInfoStandard, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    // A missing folder and one without matches both give an empty list, not an error.
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.push_back({prefix + found.cFileName, std::max(ticks(found.ftCreationTime), ticks(found.ftLastWriteTime))});
    while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

void list_xml_files(const std::string& folder, std::vector<std::string>& files)
{
    files.clear();
    for (XmlFileChange& file : list_xml_file_changes(folder))
        files.push_back(std::move(file.path));
}

} // namespace vod
