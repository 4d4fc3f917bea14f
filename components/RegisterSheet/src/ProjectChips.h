// The electronic components of a core project by name.
#pragma once

#include "CKavrel7Pointers.h"

#include <string>
#include <vector>

namespace RegisterDocument {

// Appends the "Name" of each of the project's components, in the project's order; stops at the
// first failure (the names listed so far stay) and then answers false.
bool appendComponentNames(const IKV_ProjectPtr& project, std::vector<std::string>& names);

// The chips of the connected project: its components other than the one named "PC"; none
// without a project or while it is not connected.
std::vector<std::string> listProjectChips(const IKV_ProjectPtr& project);

} // namespace RegisterDocument
