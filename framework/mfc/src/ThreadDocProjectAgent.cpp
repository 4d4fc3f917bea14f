/*
 * Carries out document and project actions, some of them behind a progress dialog. Loading and
 * saving documents, and creating, loading and saving projects, go through a dialog object that
 * holds the target, the action and its result; the template's isThreaded decides whether a worker
 * performs it or the calling thread. Creating, opening and closing a document and closing a
 * project are called straight on the object. The result is read from the dialog object after the
 * run, when no worker is active any more.
 */
#include "Zfw/Mfc/ThreadDocProjectAgent.h"

#include "Resource.h"
#include "ThreadActionDlg.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {

namespace {

enum DocumentAction { createDocumentAction, loadAction, loadSilentAction, saveAction, saveAsAction, openAction, closeAction };
// Indexed by DocumentAction, so both lists must keep the same order and length: loadSilentAction
// is 2 and takes the second "loading document...".
const char* const kDocumentActionTexts[] = {"creating document...", "loading document...", "loading document...",
                                            "saving document...",   "saving document...",  "opening document...",
                                            "closing document..."};

enum ProjectAction { createProjectAction, loadProjectAction, saveProjectAction, saveAsProjectAction, closeProjectAction };
// Indexed by ProjectAction in the same way: saveAsProjectAction is 3 and takes the second "saving
// project...".
const char* const kProjectActionTexts[] = {"creating project...", "loading project...", "saving project...",
                                           "saving project...", "closing project..."};

// Binds one document action to the dialog. The document is held by reference and must outlive the
// run; flag matters only for creating and target only for Save As, where it is also the path
// shown.
class ThreadDocumentDlg : public ThreadActionDlg {
public:
    enum { IDD = IDD_THREAD_DOCUMENT };

    ThreadDocumentDlg(Document& document, DocumentAction action, bool flag, const ztk::path& target)
        : ThreadActionDlg(IDD, "ThreadDocumentDlg Thread", kDocumentActionTexts[action],
                          action == saveAsAction ? target.c_str() : document.getPath().c_str()),
          document(document), action(action), flag(flag), target(target)
    {
    }
    bool getResult() const { return result; }

protected:
    void perform() override
    {
        switch (action) {
        case createDocumentAction: result = document.create(flag); break;
        case loadAction: result = document.load(false); break;
        case loadSilentAction: result = document.load(true); break;
        case saveAction: result = document.save(); break;
        case saveAsAction: result = document.saveAs(target.c_str()); break;
        case openAction: result = document.open(); break;
        case closeAction: result = document.close(); break;
        }
    }
    // Called on the worker after perform threw. The assignment in perform did not happen then, so
    // the result is set here explicitly.
    void fail() override { result = false; }

private:
    Document& document;
    DocumentAction action;
    bool flag;
    ztk::path target;
    bool result = false;
};

// The project counterpart, with an ActionResult in place of a bool. The name is used only for
// creating, the folder for creating and Save As.
class ThreadProjectDlg : public ThreadActionDlg {
public:
    enum { IDD = IDD_THREAD_PROJECT };

    ThreadProjectDlg(Project& project, ProjectAction action, const ztk::string& name, const ztk::path& folder, bool flag)
        : ThreadActionDlg(IDD, "ThreadProjectDlg Thread", kProjectActionTexts[action], project.getPath().c_str()),
          project(project), action(action), name(name), folder(folder), flag(flag)
    {
    }
    Zfw::Project::ActionResult getResult() const { return result; }

protected:
    void perform() override
    {
        switch (action) {
        case createProjectAction: result = project.create(name.c_str(), folder.c_str(), flag); break;
        case loadProjectAction: result = project.load(); break;
        case saveProjectAction: result = project.save(); break;
        case saveAsProjectAction: result = project.saveAs(folder.c_str()); break;
        case closeProjectAction: result = project.close(); break;
        }
    }
    void fail() override { result = Zfw::Project::failure; }

private:
    Project& project;
    ProjectAction action;
    ztk::string name;
    // The folder of a new project, or the target path of a Save As.
    ztk::path folder;
    bool flag;
    // Starts as failure, so a dialog that never got to perform its action does not report success.
    Zfw::Project::ActionResult result = Zfw::Project::failure;
};

// The two ways differ for an action that throws: threaded, the exception ends on the worker and
// the result becomes the failure value; direct, it passes through here to the agent's caller and
// no result is returned. A direct run creates no dialog window.
void run(ThreadActionDlg& dialog, bool threaded)
{
    if (threaded)
        dialog.runThreaded();
    else
        dialog.runDirect();
}

bool runDocumentAction(Document& document, DocumentAction action, const ztk::path& target = ztk::path())
{
    // Declared before the dialog and therefore destroyed after it, so it is in place for the
    // dialog's whole life.
    ResSwitcher ownResources;
    ThreadDocumentDlg dialog(document, action, false, target);
    run(dialog, document.getTemplate().isThreaded());
    // No lock is needed: a threaded run returns only after the worker has ended, even after
    // Escape.
    return dialog.getResult();
}

Zfw::Project::ActionResult runProjectAction(Project& project, ProjectAction action, const ztk::string& name = ztk::string(),
                                            const ztk::path& folder = ztk::path(), bool flag = false)
{
    ResSwitcher ownResources;
    ThreadProjectDlg dialog(project, action, name, folder, flag);
    run(dialog, project.getTemplate().isThreaded());
    return dialog.getResult();
}

} // namespace

bool ThreadDocProjectAgent::loadDocument(Document& document)
{
    // A document already loaded counts as success at once, with neither a dialog nor a second
    // load.
    return document.isLoaded() || runDocumentAction(document, loadAction);
}

bool ThreadDocProjectAgent::loadDocumentSilent(Document& document)
{
    return document.isLoaded() || runDocumentAction(document, loadSilentAction);
}

bool ThreadDocProjectAgent::saveDocument(Document& document) { return runDocumentAction(document, saveAction); }

bool ThreadDocProjectAgent::saveAsDocument(Document& document, const ztk::path& path)
{
    return runDocumentAction(document, saveAsAction, path);
}

// Creating, opening and closing run on the calling thread even if the template is threaded; their
// exceptions reach the caller.
bool ThreadDocProjectAgent::createDocument(Document& document, bool writeFile) { return document.create(writeFile); }
bool ThreadDocProjectAgent::openDocument(Document& document) { return document.open(); }
bool ThreadDocProjectAgent::closeDocument(Document& document) { return document.close(); }

Zfw::Project::ActionResult ThreadDocProjectAgent::createProject(Project& project, const ztk::string& name,
                                                                const ztk::path& folder, bool flag)
{
    return runProjectAction(project, createProjectAction, name, folder, flag);
}

Zfw::Project::ActionResult ThreadDocProjectAgent::loadProject(Project& project)
{
    return runProjectAction(project, loadProjectAction);
}

Zfw::Project::ActionResult ThreadDocProjectAgent::saveProject(Project& project)
{
    return runProjectAction(project, saveProjectAction);
}

Zfw::Project::ActionResult ThreadDocProjectAgent::saveAsProject(Project& project, const char* path)
{
    // A null path is turned into an empty one before the path object is built.
    return runProjectAction(project, saveAsProjectAction, ztk::string(), ztk::path(path ? path : ""));
}

Zfw::Project::ActionResult ThreadDocProjectAgent::closeProject(Project& project) { return project.close(); }

} // namespace Mfc
} // namespace Zfw
