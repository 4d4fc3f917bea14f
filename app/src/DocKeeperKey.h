// The document manager's registry key, prepared at start-up so that a first start never asks
// about the shell file associations.
#pragma once

#include "Zcm/Version.h"
#include "ztk/string.h"

namespace DocKeeperKey {

enum class Outcome { existed, created, notCreated };

// "Software\<company>\<application> <major>.<minor>\DocKeeper" (below HKEY_CURRENT_USER).
ztk::string path(const ztk::string& company, const ztk::string& application, const Zcm::Version& version);

// A key that opens is left as it is; a missing one is made with the DWORD
// "CheckAssociationsAtStart" = 0. A key that cannot be made is no error.
Outcome prepare(const ztk::string& keyPath);

} // namespace DocKeeperKey
