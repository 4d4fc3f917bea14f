// The registration switches of a server's command line.
#pragma once

#include "atl/AtlDefines.h"

namespace ATL {

enum class ServerCommand { run, registerServer, unregisterServer };

// After each '-' or '/', "UnregServer" and then "RegServer" are compared case-insensitively; a
// word counts only when the text ends, or a blank or tab follows, right after it. The first
// match decides; none means the server runs.
ServerCommand scanServerCommandLine(const wchar_t* commandLine) noexcept;

} // namespace ATL
