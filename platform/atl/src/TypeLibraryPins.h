// The type libraries of a module's TYPELIB resources, kept loaded until the module ends.
//
// Proxies and stubs load an interface's registered type library as they are made and let it go as
// they end, so without a holder its count drops to none whenever the last of them goes. Under Wine
// a library whose last reference goes on one thread while another thread takes it from the type
// library cache is freed under that thread, and its type information crashes later on release.
#pragma once

#include "atl/AtlModule.h"

#include <string>
#include <vector>

namespace ATL {

// Once per module: the registered copy of each library (the one the marshalling loads), or the
// resource's own copy when it is not registered, held until the module's end functions run.
void pinTypeLibraries(CAtlModule& module, const std::vector<std::wstring>& resourcePaths) noexcept;

} // namespace ATL
