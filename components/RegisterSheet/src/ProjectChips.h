// The electronic components of a core project by name.
#pragma once

#include "CKavrel7Pointers.h"

#include <string>
#include <vector>

namespace RegisterDocument {

using Components = std::vector<IKV_ElectronicComponentPtr>;

// Appends each of the project's components (an empty filter), in the project's order; stops at
// the first failure (the components listed so far stay) and then answers false.
bool appendComponents(const IKV_ProjectPtr& project, Components& components);
// The same with the "Name" of each.
bool appendComponentNames(const IKV_ProjectPtr& project, std::vector<std::string>& names);

// The component's "Name"; raises the COM error when it cannot be read.
std::string componentName(const IKV_ElectronicComponentPtr& component);

// The project's chips: its components other than the one named exactly "PC"; none without a
// project or when listing fails.
Components listProjectChips(const IKV_ProjectPtr& project);
// The "Name" of each component, in the same order.
std::vector<std::string> listChipNames(const Components& components);

} // namespace RegisterDocument
