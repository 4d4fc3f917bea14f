// The creation strings of the register accessors and the register cache, which CKavrel.exe
// adds to the object model's at start.
#pragma once

#include "factory/CreationStrings.h"

#include <span>

namespace CKavrel {

std::span<const CreationString> accessCreationStrings();

} // namespace CKavrel
