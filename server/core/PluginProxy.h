// The server's host of the transport plug-ins.
#pragma once

namespace CKavrel {

class PluginProxy {
public:
    // The plug-ins of the server's own folder, then of every folder of PATH; one that cannot
    // be loaded is skipped.
    static void loadAll() noexcept;
    // Finalises and unloads every loaded plug-in.
    static void unloadAll() noexcept;
};

} // namespace CKavrel
