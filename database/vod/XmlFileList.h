// The chip database XML files of a folder.
#pragma once

#include <string>
#include <vector>

namespace vod {

// Empties `files` and fills it with the full path of every "*.xml" in `folder` (8-bit text), in
// the order the system lists them. An empty folder path lists nothing.
void list_xml_files(const std::string& folder, std::vector<std::string>& files);

} // namespace vod
