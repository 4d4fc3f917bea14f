#pragma once

#include "ztk/string.h"

namespace Mdx {

// A string of the shell's own resources (empty when it has none of that id).
ztk::string moduleString(unsigned int id);

} // namespace Mdx
