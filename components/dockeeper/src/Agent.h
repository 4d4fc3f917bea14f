#pragma once

// The long document and project actions: through the framework's threaded agent for the MFC
// binding's documents and projects, directly on the core objects otherwise.
#include "Zfw/Document.h"
#include "Zfw/Project.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace DocKeeper::Agent {

// Both answer true at once for a loaded document.
bool loadDocument(Zfw::Document& document, bool silent);
bool createDocument(Zfw::Document& document, bool writeFile);
bool openDocument(Zfw::Document& document);

Zfw::Project::ActionResult createProject(Zfw::Project& project, const ztk::string& name, const ztk::path& folder,
                                         bool flag);
Zfw::Project::ActionResult loadProject(Zfw::Project& project);
Zfw::Project::ActionResult saveProject(Zfw::Project& project);
Zfw::Project::ActionResult closeProject(Zfw::Project& project);

} // namespace DocKeeper::Agent
