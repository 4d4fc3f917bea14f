#include "vod/XmlFileList.h"

#include <windows.h>

namespace vod {

void list_xml_files(const std::string& folder, std::vector<std::string>& files)
{
    files.clear();
    if (folder.empty())
        return;
    std::string prefix = folder;
    if (prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileExA((prefix + "*.xml").c_str(), FindExInfoStandard, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        files.push_back(prefix + found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace vod
