// The editors' check of a file before it is read: only text bytes, no line the model cannot hold.
#pragma once

#include "ztk/string.h"

namespace EditPanes {

// Passes for a file that cannot be opened (the read then fails on its own). Throws
// ztk::exception with incompatible at the first byte other than 9, 10, 13, 15, 21 or 32 and
// above, with tooLong when a line reaches the model's longest line length.
void checkTextFile(const char* path, const ztk::string& incompatible, const ztk::string& tooLong);

} // namespace EditPanes
