#include "vod/VodCompiler.h"

#include "vod/TimingProfile.h"
#include "vod/VodError.h"
#include "vod/XmlDatabaseLoader.h"

#include <windows.h>

#include <atomic>

namespace vod {

namespace {

void indexBy(xmlDatabaseLoader& loader, std::string_view name, std::string_view value)
{
    auto& entry = loader.index()[std::string(name) + ":" + std::string(value)];
    for (const auto& object : loader.objects()) {
        for (const auto& property : object->properties) {
            if (property->name->ansi == name && property->value->ansi == value) {
                entry.push_back(object);
                break;
            }
        }
    }
}

// Unique within the machine: two processes or threads may compile into the same folder.
std::string temporaryPathFor(const std::string& outputPath)
{
    static std::atomic<unsigned> counter{0};
    return outputPath + "." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(++counter) + ".tmp";
}

} // namespace

void build_index(xmlDatabaseLoader& loader)
{
    indexBy(loader, "ObjectType", "ElectronicComponent");
    indexBy(loader, "ObjectType", "Connector");
}

void xml_to_vod(const std::vector<std::string>& files, const std::string& outputPath)
{
    TimingScope timing(TimingProfile::xmlToVod());
    xmlDatabaseLoader loader;
    loader.load(files);
    build_index(loader);

    const std::string temporary = temporaryPathFor(outputPath);
    try {
        save_vod(loader, temporary);
        if (!MoveFileExA(temporary.c_str(), outputPath.c_str(), MOVEFILE_REPLACE_EXISTING))
            throw Error("cannot replace '" + outputPath + "' (error " +
                        std::to_string(GetLastError()) + ")");
    } catch (...) {
        DeleteFileA(temporary.c_str());
        throw;
    }
}

} // namespace vod
