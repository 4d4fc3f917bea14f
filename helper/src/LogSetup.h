// The print logger's set-up: the "Logging" dialog over the logger's current choice, and the
// confirmed choice applied to the logger.
#pragma once

#include "PrintLoggerImp.h"

#include <windows.h>

namespace CKavrel {

// "Invalid Object. Project is not valid." without a project; "Operation canceled. Log setup
// was canceled." when the dialog ends without OK (nothing changed then).
void runLogSetup(PrintLoggerImp& logger, HWND parent);

} // namespace CKavrel
