#pragma once

#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// A string of the resource module current at the call; empty when it is missing.
ztk::string loadResourceString(unsigned int stringId);

} // namespace Mfc
} // namespace Zfw
