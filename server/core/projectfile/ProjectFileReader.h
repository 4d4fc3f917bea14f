// Reads a project's two documents back into a new project of the process-wide list.
#pragma once

#include "ServerPointers.h"

namespace CKavrel::projectfile {

// The new project, already listed. A failure after the project was listed leaves it to its
// end-of-life rule, which the project's release then runs.
IKV_ProjectPtr loadProject(SAFEARRAY* projectContent, SAFEARRAY* userContent);

} // namespace CKavrel::projectfile
