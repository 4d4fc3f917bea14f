#include "PluginProxy.h"

namespace CKavrel {

// No transport plug-in is hosted yet: the server starts and ends with none loaded.
void PluginProxy::loadAll() noexcept {}

void PluginProxy::unloadAll() noexcept {}

} // namespace CKavrel
