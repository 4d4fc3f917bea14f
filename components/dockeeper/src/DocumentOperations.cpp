// The document manager's open, create, save and close operations with their prompts and the
// recent-list updates.
#include "../res/DocKeeperResources.h"
#include "Agent.h"
#include "DocumentManager.h"
#include "Zfw/AppURL.h"

namespace DocKeeper {

namespace {

constexpr unsigned long kProjectDialogFlags = 0x800004;  // hide read-only, resizable
constexpr unsigned long kOpenDialogFlags = 0x800204;     // and multiple selection

Box::MessageBoxResult prompt(unsigned int stringId, const ztk::string& argument, unsigned long flags)
{
    return UserInterface::current()->prompt(stringId, argument, flags);
}

void error(unsigned int stringId, const ztk::string& argument)
{
    prompt(stringId, argument, Box::kIconError | Box::kOK);
}

bool fileExists(const char* path)
{
    return ztk::path(path).file_exists();
}

} // namespace

// ---- projects ----

bool DocumentManager::saveProject()
{
    // Needs an open project: the pointer is dereferenced unchecked, so callers test currentProject
    // first.
    const ztk::auto_ptr<Zfw::Project> project = currentProject;
    const Zfw::Project::ActionResult result = Agent::saveProject(*project);
    // The agent can answer with something other than success or failure. That case also returns
    // false, but without a message, so callers must not assume the user has seen an error.
    if (result == Zfw::Project::failure)
        error(IDS_CANNOT_WRITE_FILE, project->getPath().c_str());
    return result == Zfw::Project::success;
}

bool DocumentManager::closeProject()
{
    // No open project counts as closed, so callers can read true as "nothing is in the way".
    if (!currentProject)
        return true;
    // This second reference keeps the project alive for the calls below, even once currentProject
    // has been cleared.
    const ztk::auto_ptr<Zfw::Project> project = currentProject;
    if (project->getModifiedFlag()) {
        const auto answer = prompt(IDS_SAVE_PROJECT_CHANGES, project->getPath().find_filename(),
                                   Box::kIconQuestion | Box::kYes | Box::kNo | Box::kCancel);
        // Yes goes on only if the save succeeded, and No goes on without saving. Cancel, or any
        // other answer, leaves the project open and returns false.
        if (answer == Box::eYes) {
            if (!saveProject())
                return false;
        } else if (answer != Box::eNo) {
            return false;
        }
    }
    // The agent can still refuse here. The project then stays current and gets no onClose, so its
    // state matches what the user sees.
    if (Agent::closeProject(*project) != Zfw::Project::success)
        return false;
    project->onClose();
    currentProject = nullptr;
    refreshAppWindow(false);
    rebuildTitle();
    return true;
}

bool DocumentManager::dropProject()
{
    // Forgets a project whose creation or loading did not succeed, without a prompt and without
    // Agent::closeProject. The result is false in every case so that callers can end with "return
    // dropProject()".
    currentProject = nullptr;
    rebuildTitle();
    return false;
}

bool DocumentManager::createProject(const char* path, const char* folder, const char* name)
{
    // The open project is closed before anything else is checked, so a later failure or a No to
    // the overwrite question leaves no project open.
    if (currentProject && !closeProject())
        return false;
    const ztk::auto_ptr<Zfw::ProjectTemplate> projectTemplate = findProjectTemplate(path);
    if (!projectTemplate) {
        rebuildTitle();
        return false;
    }
    if (fileExists(path) && prompt(IDS_FILE_EXISTS, path, Box::kIconQuestion | Box::kYes | Box::kNo) != Box::eYes)
        return false;
    const ztk::auto_ptr<Zfw::Project> project = projectTemplate->createProject(path);
    // The project becomes current before the agent creates it, which is why each unsuccessful
    // result below has to go through dropProject.
    currentProject = project;
    rebuildTitle();
    // A null name or folder is replaced here, so the agent receives no null pointer for either.
    const Zfw::Project::ActionResult result = Agent::createProject(*project, name ? name : "", folder ? folder : "", true);
    if (result == Zfw::Project::failure) {
        error(IDS_CANNOT_CREATE_PROJECT, path);
        return dropProject();
    }
    if (result != Zfw::Project::success)
        return dropProject();  // refused: nothing of it stays open
    project->onOpen();
    refreshAppWindow(true);
    recentLists->addProjectToMRU(path);
    return true;
}

bool DocumentManager::openProjectFile(const char* path)
{
    // Asking for the project that is already open succeeds at once, with no reload and no prompt
    // about unsaved changes.
    if (currentProject && currentProject->getPath() == ztk::path(path))
        return true;
    if (currentProject && !closeProject())
        return false;
    const ztk::auto_ptr<Zfw::ProjectTemplate> projectTemplate = findProjectTemplate(path);
    if (!projectTemplate) {
        // A path that no project template accepts cannot be opened from the recent list either, so
        // its entry goes.
        recentLists->removeProjectFromMRU(path);
        rebuildTitle();
        return false;
    }
    const ztk::auto_ptr<Zfw::Project> project = projectTemplate->createProject(path);
    currentProject = project;
    const Zfw::Project::ActionResult result = Agent::loadProject(*project);
    // Failure and refusal are treated differently. A failure is reported, sends onClose and
    // removes the recent entry; a refusal just drops the project and keeps the entry, so the user
    // can try again from the list.
    if (result == Zfw::Project::failure) {
        error(IDS_CANNOT_OPEN_FILE, path);
        project->onClose();
        recentLists->removeProjectFromMRU(path);
        return dropProject();
    }
    if (result != Zfw::Project::success)
        return dropProject();  // refused: nothing of it stays open
    rebuildTitle();
    project->onOpen();
    refreshAppWindow(true);
    recentLists->addProjectToMRU(path);
    return true;
}

bool DocumentManager::openProject(const char* path)
{
    // A null or empty path asks the user instead. The dialog's first selected path is the one that
    // gets opened.
    if (path && *path)
        return openProjectFile(path);
    const ztk::auto_ptr<FileDialog> dialog = UserInterface::current()->openDialog(kProjectDialogFlags, "");
    addProjectFilters(*dialog);
    if (!dialog->doModal() || dialog->getSelectedCount() == 0)
        return false;
    return openProjectFile(dialog->getSelectedPath(0).c_str());
}

// ---- documents ----

bool DocumentManager::createDocument(const char* path, bool addToProject)
{
    const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = findDocTemplate(path, false);
    if (!docTemplate) {
        recentLists->removeFileFromMRU(path);
        return false;
    }
    // With addToProject set, a project must be open. A file that already belongs to it is turned
    // down before the overwrite question, so a member file is not replaced this way.
    if (addToProject && currentProject->containsFile(path)) {
        prompt(IDS_FILE_IN_PROJECT, path, Box::kIconWarning | Box::kOK);
        return false;
    }
    if (fileExists(path) && prompt(IDS_FILE_EXISTS, path, Box::kIconWarning | Box::kYes | Box::kNo) != Box::eYes)
        return false;
    const ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument(path);
    // Creation comes first, then opening. The file joins the project and the recent list after
    // both have succeeded, so a failed attempt adds nothing to either.
    if (!Agent::createDocument(*document, true))
        return false;
    if (!document->open()) {
        recentLists->removeFileFromMRU(path);
        return false;
    }
    if (addToProject)
        currentProject->addFile(document->getPath().c_str());
    recentLists->addFileToMRU(path);
    return true;
}

bool DocumentManager::openDocumentWith(const char* path, bool addToProject,
                                       const ztk::auto_ptr<Zfw::DocumentTemplate>& docTemplate, bool silent)
{
    const ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument(path);
    // Loads, then opens, with the template the caller settled on, which must not be null. A failed
    // load also removes the recent entry, while a failed open leaves it in place.
    if (!Agent::loadDocument(*document, silent)) {
        recentLists->removeFileFromMRU(path);
        return false;
    }
    if (!Agent::openDocument(*document))
        return false;
    // The membership test keeps a file that is opened again from being added to the project twice.
    if (addToProject && !currentProject->containsFile(path))
        currentProject->addFile(path);
    recentLists->addFileToMRU(path);
    return true;
}

bool DocumentManager::openDocument(const char* fileName, bool addToProject, const char* initialFolder)
{
    // Null means "ask the user". The two dialogs differ in effect: with addToProject the selected
    // files are added without being opened, otherwise they are opened.
    if (!fileName)
        return addToProject ? addFilesDialog(initialFolder) : openDocumentDialog(false, initialFolder);
    const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = findDocTemplate(fileName, false);
    return docTemplate && openDocumentWith(fileName, addToProject, docTemplate, false);
}

ztk::auto_ptr<FileDialog> DocumentManager::showOpenDialog(const char* initialFolder) const
{
    ztk::auto_ptr<FileDialog> dialog = UserInterface::current()->openDialog(kOpenDialogFlags, initialFolder ? initialFolder : "");
    addOpenFilters(*dialog);
    // A cancelled dialog comes back as an empty pointer, which both callers test before reading
    // the selection.
    if (!dialog->doModal())
        return {};
    return dialog;
}

bool DocumentManager::openSelectedPath(FileDialog& dialog, const ztk::path& path, bool& addToProject)
{
    const char* file = path.c_str();
    // A template picked in the dialog outranks the one found for the file, and its failure is
    // final: the other ways below are not tried.
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> chosen = dialog.getSelectedTemplate())
        return openDocumentWith(file, addToProject, chosen, true);
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> found = findDocTemplate(file, false))
        return openDocumentWith(file, addToProject, found, false);
    // Opening a project turns addToProject on for the rest of the caller's loop. With a project
    // and then a document selected, the document is added to that project; in the opposite order
    // the document is opened before the switch and is not added.
    if (findProjectTemplate(file) && openProject(file)) {
        addToProject = true;
        return true;
    }
    const unsigned long choices = dialog.getDocTemplatesCount();
    // Last resort: each template the dialog offers is tried in turn until one opens the file. The
    // attempts are silent because several may fail, and the caller reports one error at the end.
    for (unsigned long index = 0; index < choices; ++index)
        if (openDocumentWith(file, addToProject, dialog.getDocTemplate(index), true))
            return true;
    return false;
}

bool DocumentManager::openDocumentDialog(bool addToProject, const char* initialFolder)
{
    const ztk::auto_ptr<FileDialog> dialog = showOpenDialog(initialFolder);
    if (!dialog)
        return false;
    const unsigned long count = dialog->getSelectedCount();
    for (unsigned long index = 0; index < count; ++index) {
        const ztk::path path = dialog->getSelectedPath(index);
        // The first file that cannot be opened ends the loop. Files opened before it stay open,
        // and those after it are not tried.
        if (!openSelectedPath(*dialog, path, addToProject)) {
            error(IDS_CANNOT_OPEN_FILE, path.c_str());
            return false;
        }
    }
    return true;
}

bool DocumentManager::addFilesDialog(const char* initialFolder)
{
    const ztk::auto_ptr<FileDialog> dialog = showOpenDialog(initialFolder);
    if (!dialog)
        return false;
    const unsigned long count = dialog->getSelectedCount();
    for (unsigned long index = 0; index < count; ++index) {
        const ztk::path path = dialog->getSelectedPath(index);
        // Needs an open project. Files it already contains are skipped, so selecting them again
        // changes nothing.
        if (!currentProject->containsFile(path.c_str()))
            currentProject->addFile(path.c_str());
    }
    return true;
}

bool DocumentManager::addFilesToProject(const char* initialFolder)
{
    return openDocument(nullptr, true, initialFolder);
}

bool DocumentManager::addFileToProject(const char* path)
{
    // A file that is already in the project counts as success and is not added again.
    return currentProject->containsFile(path) || currentProject->addFile(path);
}

void DocumentManager::saveAll(bool includeProject)
{
    // The project goes first, and if it is not saved no document is saved either. The loop below
    // likewise stops at the first document whose save returns false.
    if (includeProject && currentProject && !saveProject())
        return;
    for (const auto& docTemplate : docTemplates) {
        const unsigned long count = docTemplate->getDocumentsNumber();
        for (unsigned long index = 0; index < count; ++index)
            if (!docTemplate->getDocument(index)->save())
                return;
    }
}

bool DocumentManager::closeAllDocuments()
{
    // The project's save prompt comes before any document is closed, so Cancel there leaves
    // everything open. If a template refuses later, the project is already closed.
    if (!closeProject())
        return false;
    for (const auto& docTemplate : docTemplates)
        if (!docTemplate->closeAllDocuments())
            return false;
    return true;
}

ztk::auto_ptr<Zfw::Document> DocumentManager::newDocument()
{
    UserInterface::current()->showNewSheet(UserInterface::newDocumentOrProject);
    // Hands back whatever document is active once the sheet call returns; the sheet itself reports
    // nothing here.
    return activeDocument;
}

void DocumentManager::addNewToProject()
{
    if (currentProject)
        UserInterface::current()->showNewSheet(UserInterface::addNewToProject);
}

// A command URL comes from outside: only a file that one of the templates accepts is opened,
// and only an existing, absolute path of a local file.
void DocumentManager::runURL(const char* text)
{
    if (!text)
        return;
    const Zfw::AppURL url(text);
    const ztk::path file(url.getPath());
    if (file.empty() || file.is_relative() || file.is_url() || !file.file_exists() || file.is_directory())
        return;
    // Project templates are asked before document templates. openProject also succeeds when this
    // project is already open, so the command then runs on the open one.
    if (findProjectTemplate(file.c_str())) {
        if (openProject(file.c_str()))
            currentProject->runCommand(url.getRelUrl().c_str(), false);
        return;
    }
    const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = findDocTemplate(file.c_str(), true);
    if (!docTemplate)
        return;
    // Follows the steps of openDocumentWith, but keeps hold of the document so that the command
    // can run on it after it has been opened. It also reports a failed load itself and leaves the
    // current project's file list alone.
    const ztk::auto_ptr<Zfw::Document> document = docTemplate->createDocument(file.c_str());
    if (!Agent::loadDocument(*document, false)) {
        error(IDS_CANNOT_OPEN_FILE, file.c_str());
        recentLists->removeFileFromMRU(file.c_str());
        return;
    }
    if (!Agent::openDocument(*document))
        return;
    recentLists->addFileToMRU(file.c_str());
    document->runCommand(url.getRelUrl().c_str(), false);
}

} // namespace DocKeeper
