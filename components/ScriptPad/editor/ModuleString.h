// A string of the resources of the module that calls it (the editors link this library each).
#pragma once

#include "Zfw/Mfc/ModuleResources.h"

namespace EditPanes {

using Zfw::Mfc::moduleString;

} // namespace EditPanes
