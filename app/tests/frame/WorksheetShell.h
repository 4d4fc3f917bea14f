// The test main frame's share of the MDI shell's worksheet interface (0xA00015): each opened
// worksheet gets a top-level frame window of its own that calls the worksheet's hooks (create,
// client, size, close) and routes commands to it first.
#pragma once

#include "Mdx/IMdiShell.h"

namespace testframe {

Mdx::IMdiShell* newWorksheetShell();

} // namespace testframe
