// Editing a connection: the connection settings dialog over a project (or none, for a new one).
#pragma once

#include "CKavrel7Pointers.h"

#include <windows.h>

namespace CKavrel {

// The project the dialog applied the choice to; "Operation canceled. ConnectionSettings was
// canceled." when it was cancelled; a failed apply with the apply's text. Null when the
// dialog ended with OK but holds no project.
IKV_ProjectPtr editConnection(HWND parent, IKV_Project* project, IUnknown* filter);

} // namespace CKavrel
