#include "vod/VodCompiler.h"

#include "vod/CheckRecord.h"
#include "vod/FileReplacement.h"
#include "vod/TimingProfile.h"
#include "vod/VodError.h"
#include "vod/XmlDatabaseLoader.h"

#include <windows.h>


namespace vod {

// The loader noted both lists as each object ended, while the object was at hand.
void build_index(xmlDatabaseLoader& loader)
{
    auto& components = loader.index()["ObjectType:ElectronicComponent"];
    auto& connectors = loader.index()["ObjectType:Connector"];
    components.insert(components.end(), loader.components().begin(), loader.components().end());
    connectors.insert(connectors.end(), loader.connectors().begin(), loader.connectors().end());
}

void xml_to_vod(const std::vector<std::string>& files, const std::string& outputPath)
{
    // The reports go beside the compiled file, whatever the process's current folder.
    const size_t slash = outputPath.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : outputPath.substr(0, slash);
    TimingProfile::xmlToVod().setReportFolder(folder);
    TimingProfile::saveVod().setReportFolder(folder);
    TimingScope timing(TimingProfile::xmlToVod());
    xmlDatabaseLoader loader;
    loader.load(files);
    build_index(loader);

    const std::string temporary = temporary_path_for(outputPath);
    try {
        save_vod(loader, temporary);
        replace_file(temporary, outputPath);
        // It vouched for the file just replaced; the new one is checked in full when first opened.
        remove_check_record(check_record_path(outputPath));
    } catch (...) {
        DeleteFileA(temporary.c_str());
        throw;
    }
}

} // namespace vod
