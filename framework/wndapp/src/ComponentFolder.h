#pragma once

#include "ztk/string.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The folder a start-up file's "path" names below the program's folder (appFolder ends in a
// backslash). False, and folder unchanged, for anything that could leave the program's folder
// tree: an absolute or rooted path, a drive, a ".." component, or a folder that resolves
// outside the tree.
bool componentFolder(const ztk::string& appFolder, const ztk::string& relative, ztk::string& folder);

// Whether a start-up file's "Component%d" is a plain file name (or wildcard) in its folder.
bool isComponentFileName(const ztk::string& name);

} // namespace App
} // namespace Mfc
} // namespace Zfw
