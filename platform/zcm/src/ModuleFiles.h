#pragma once

#include <vector>

#include "ztk/string.h"

namespace Zcm {

// The full paths of the files (not folders) in folder whose names match mask, sorted by file
// name without regard to case. A mask with a path part or an empty one matches nothing.
std::vector<ztk::string> listModuleFiles(const ztk::string& folder, const ztk::string& mask);

} // namespace Zcm
