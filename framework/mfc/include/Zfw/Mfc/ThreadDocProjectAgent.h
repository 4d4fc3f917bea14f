#pragma once

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "Zfw/Project.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

class Document;
class Project;

// Runs long document and project actions with the core operations' results: under the wait
// cursor, or, when the object's template is threaded, on a worker thread while a small modal
// dialog names the action and the file. A ztk::exception of a worker's action is shown in an
// error box; any exception of a worker's action makes the result a failure. GUI thread only.
class ZFWMFC_API ThreadDocProjectAgent {
public:
    // Both do nothing and answer true for a loaded document.
    static bool loadDocument(Document& document);
    static bool loadDocumentSilent(Document& document);
    static bool saveDocument(Document& document);
    static bool saveAsDocument(Document& document, const ztk::path& path);
    // These call the core operation directly.
    static bool createDocument(Document& document, bool writeFile);
    static bool openDocument(Document& document);
    static bool closeDocument(Document& document);

    static Zfw::Project::ActionResult createProject(Project& project, const ztk::string& name, const ztk::path& folder,
                                                    bool flag);
    static Zfw::Project::ActionResult loadProject(Project& project);
    static Zfw::Project::ActionResult saveProject(Project& project);
    static Zfw::Project::ActionResult saveAsProject(Project& project, const char* path);
    // The core operation directly.
    static Zfw::Project::ActionResult closeProject(Project& project);

    ThreadDocProjectAgent() = delete;
};

} // namespace Mfc
} // namespace Zfw
