// The process-wide list of kept plug-ins. Filled once at start on the start-up thread and
// emptied at stop; in between only read, so it has no lock.
#include "PluginDiscovery.h"
#include "PluginProxy.h"

#include <map>

namespace CKavrel {
namespace {

struct PluginList {
    std::vector<PluginPtr> proxies;
    std::vector<int> versions;
    std::vector<std::wstring> names;
};

PluginList& pluginList()
{
    static PluginList list;
    return list;
}

void finalizeQuietly(PluginProxy& proxy) noexcept
{
    try {
        proxy.finalize();
    } catch (...) {
        // a plug-in that fails its finalize is dropped all the same
    }
}

struct Loaded {
    int version;
    PluginPtr proxy;
};

// A second load of a file (or of a module) already loaded maps the same module, whose state
// the kept proxy shares: finalizing it would finalize the kept plug-in.
bool alreadyLoaded(const std::map<std::wstring, Loaded>& loaded, HMODULE module)
{
    for (const auto& [name, entry] : loaded)
        if (entry.proxy->module() == module)
            return true;
    return false;
}

} // namespace

void PluginProxy::loadFiles(const std::vector<std::wstring>& paths) noexcept
{
    std::map<std::wstring, Loaded> loaded;
    for (const std::wstring& path : paths) {
        try {
            PluginPtr proxy(new PluginProxy(path));
            if (alreadyLoaded(loaded, proxy->module()))
                continue;
            int version = 0;
            const std::wstring name = proxy->initialize(version);
            auto found = loaded.find(name);
            if (found == loaded.end()) {
                loaded.emplace(name, Loaded{version, proxy});
            } else if (found->second.version < version) {
                finalizeQuietly(*found->second.proxy);
                found->second = Loaded{version, proxy};
            } else {
                finalizeQuietly(*proxy);
            }
        } catch (...) {
            // a file that cannot be loaded or initialized is dropped
        }
    }
    try {
        PluginList& list = pluginList();
        for (auto& [name, entry] : loaded) {
            list.proxies.push_back(entry.proxy);
            list.versions.push_back(entry.version);
            list.names.push_back(name);
        }
    } catch (...) {
        // no memory for the list: the plug-ins are not offered
    }
}

void PluginProxy::loadAll() noexcept
{
    unloadAll();
    try {
        loadFiles(findPluginFiles(programFolder()));
    } catch (...) {
        // no plug-ins
    }
}

void PluginProxy::unloadAll() noexcept
{
    PluginList& list = pluginList();
    for (PluginPtr& proxy : list.proxies)
        finalizeQuietly(*proxy);
    list.proxies.clear();
    list.versions.clear();
    list.names.clear();
}

int PluginProxy::getNumberOfPlugins()
{
    return static_cast<int>(pluginList().proxies.size());
}

PluginPtr PluginProxy::getPlugin(int index)
{
    return pluginList().proxies.at(static_cast<size_t>(index));
}

std::wstring PluginProxy::getPluginName(int index)
{
    return pluginList().names.at(static_cast<size_t>(index));
}

int PluginProxy::getPluginVersion(int index)
{
    return pluginList().versions.at(static_cast<size_t>(index));
}

} // namespace CKavrel
