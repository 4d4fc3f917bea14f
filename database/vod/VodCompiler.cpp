#include "vod/VodCompiler.h"

#include "vod/FileReplacement.h"
#include "vod/TimingProfile.h"
#include "vod/VodError.h"
#include "vod/XmlDatabaseLoader.h"

#include <windows.h>


namespace vod {

// Both keys in one pass over the objects, which is most of the work: each object is listed
// once under each key that one of its ObjectType properties names.
void build_index(xmlDatabaseLoader& loader)
{
    auto& components = loader.index()["ObjectType:ElectronicComponent"];
    auto& connectors = loader.index()["ObjectType:Connector"];
    for (const auto& object : loader.objects()) {
        bool component = false;
        bool connector = false;
        for (const auto& property : object->properties) {
            if (property->name->ansi != "ObjectType")
                continue;
            component = component || property->value->ansi == "ElectronicComponent";
            connector = connector || property->value->ansi == "Connector";
        }
        if (component)
            components.push_back(object);
        if (connector)
            connectors.push_back(object);
    }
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
    } catch (...) {
        DeleteFileA(temporary.c_str());
        throw;
    }
}

} // namespace vod
