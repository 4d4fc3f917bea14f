// The creation strings of the command classes, which CKavrel.exe adds to the object model's at
// start.
#pragma once

#include "factory/CreationStrings.h"

#include <span>

namespace CKavrel {

std::span<const CreationString> commandCreationStrings();

} // namespace CKavrel
