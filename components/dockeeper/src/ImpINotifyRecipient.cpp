/*
 * Turns the shell's notices into calls on the current DocumentManager. The two open requests
 * report failure by throwing Zfw::Exception, while the other notices skip their work when there is
 * no manager. The result depends on the code alone: the two main frame notices return false even
 * after their work is done, as unknown codes do.
 */
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "FileExtensionManager.h"
#include "ModuleState.h"
#include "Zfw/Exception.h"

namespace DocKeeper {

namespace {

[[noreturn]] void openFailed(const char* text)
{
    throw Zfw::Exception(Zfw::Exception::openFailed, text ? text : "");
}

void openFile(DocumentManager* manager, const char* text)
{
    if (!manager || !text)
        openFailed(text);
    // Document templates are asked before project templates, so a name that both accept opens as a
    // document. Once a document template is found, a failed open throws and the project way is not
    // tried.
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate = manager->findDocTemplate(text, false)) {
        if (!manager->openDocumentWith(text, false, docTemplate, false))
            openFailed(text);
        return;
    }
    if (!manager->findProjectTemplate(text) || !manager->openProjectFile(text))
        openFailed(text);
}

void openProject(DocumentManager* manager, const char* text)
{
    if (!manager || !text || !manager->findProjectTemplate(text) || !manager->openProjectFile(text))
        openFailed(text);
}

} // namespace

// Without a manager (before initialise, after shut down) the shell's notices change nothing.
bool ImpINotifyRecipient::notify(unsigned long code, const char* argument)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    switch (code) {
    case NOTIFY_OPEN_PROJECT:
        // The manager may be null here; openProject() and openFile() then throw instead of
        // ignoring the request.
        openProject(manager.get(), argument);
        return true;
    case NOTIFY_OPEN_DOCUMENT:
        openFile(manager.get(), argument);
        return true;
    case NOTIFY_CREATE_CONTROL_BARS:
        return true;
    case NOTIFY_MAIN_FRAME_CREATED:
        if (manager)
            manager->installMDIInitializer();
        return false;
    case NOTIFY_MAIN_FRAME_SHOWN:
        if (manager) {
            // Made for this one check and not kept; the manager's presence only decides whether
            // the check runs.
            const ztk::auto_ptr<FileAssociationManager::FileExtensionManager> associations(
                new FileAssociationManager::FileExtensionManager);
            associations->checkAssociationsAtStart();
        }
        return false;
    case NOTIFY_TITLE_REBUILD:
        if (manager)
            manager->addProjectTitlePart();
        return true;
    case NOTIFY_WORKSHEET_DEACTIVATED:
        if (manager)
            manager->onWorksheetDeactivated();
        return true;
    case NOTIFY_WORKSHEET_ACTIVATED:
        if (manager)
            manager->onWorksheetActivated();
        return true;
    case NOTIFY_RUN_URL:
        if (manager)
            manager->runURL(argument);
        return true;
    default:
        return false;
    }
}

} // namespace DocKeeper
