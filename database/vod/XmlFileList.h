// The chip database XML files of a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vod {

// Empties `files` and fills it with the full path of every "*.xml" in `folder` (8-bit text), in
// the order the system lists them. An empty folder path lists nothing.
void list_xml_files(const std::string& folder, std::vector<std::string>& files);

// The same files with their last change: the later of creation and last write (a file copied
// into the folder keeps the write time of its source but is created now), in FILETIME ticks, as
// the listing reports them.
struct XmlFileChange {
    std::string path;
    uint64_t lastChange;
};
std::vector<XmlFileChange> list_xml_file_changes(const std::string& folder);

} // namespace vod
