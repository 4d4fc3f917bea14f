// Compiles chip database XML files into the compiled file "databases.vod".
#pragma once

#include <string>
#include <vector>

namespace vod {

class xmlDatabaseLoader;

// Loads the files in order, indexes the objects by ObjectType and writes the compiled file at
// `outputPath`. The file is written under a temporary name beside it and moved into place only
// when complete (a mapped old file is moved aside first), so a failed or killed compile leaves
// `outputPath` as it was and a reader never maps a half-written file. The timing reports go
// into the folder of `outputPath`. Throws vod::Error (or cmn::SystemError) with the reason.
void xml_to_vod(const std::vector<std::string>& files, const std::string& outputPath);

// Writes the loaded, indexed model at `outputPath`. The size word is written last: a failure
// leaves the file with 0 there, so it never passes the opening check. A failure of the file while
// writing throws vod::Error "write memory failed".
void save_vod(xmlDatabaseLoader& loader, const std::string& outputPath);

// The two index entries that every compiled file has: "ObjectType:Connector" and
// "ObjectType:ElectronicComponent", each listing the objects with that property once.
void build_index(xmlDatabaseLoader& loader);

} // namespace vod
