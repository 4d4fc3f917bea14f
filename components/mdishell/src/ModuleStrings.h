#pragma once

#include "Zfw/Mfc/ModuleResources.h"

namespace Mdx {

// A string of the shell's own resources (empty when it has none of that id).
using Zfw::Mfc::moduleString;

} // namespace Mdx
