/*
 * Routes File and Project commands to the module's document manager. A command is offered to the
 * current project, then to the active document, and reaches the message map at the end of the file
 * when neither takes it. The handlers keep no state: they fetch the manager on each call and pass
 * the work on, and the update handlers derive the enabled state from what the manager holds at
 * that moment.
 */
#include "DocManagerCmdTrg.h"

#include "CommandIds.h"
#include "DocumentManager.h"
#include "ModuleState.h"
#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/Project.h"

namespace DocKeeper {

namespace {

// The single instance behind get(); it lives as long as the module.
DocManagerCmdTrg theTarget;

} // namespace

DocManagerCmdTrg& DocManagerCmdTrg::get()
{
    return theTarget;
}

// Returning TRUE ends the routing, so a project or document can override a command that this
// target also maps. MID_FILE_SAVE, MID_FILE_SAVE_AS and MID_FILE_CLOSE have no entry in the map
// below, so here they depend on the project or document taking them.
BOOL DocManagerCmdTrg::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (const ztk::auto_ptr<DocumentManager> manager = documentManager()) {
        // Both are held in local references, so they outlive the call even if the command, for
        // example a close, makes the manager drop its own.
        const ztk::auto_ptr<Zfw::Project> project = manager->getProject();
        const ztk::auto_ptr<Zfw::Document> document = manager->getActiveDocument();
        // The cast picks out projects built on the MFC classes; a null project or one of another
        // kind is passed over.
        if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(project.get()))
            if (bound->OnCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
        if (auto* bound = dynamic_cast<Zfw::Mfc::Document*>(document.get()))
            if (bound->OnCmdMsg(id, code, extra, handlerInfo))
                return TRUE;
    }
    // Also reached when there is no manager, before initialise or after shut down.
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

void DocManagerCmdTrg::OnFileNew()
{
    documentManager()->newDocument();
}

void DocManagerCmdTrg::OnFileOpen()
{
    documentManager()->openDocumentDialog(false, "");
}

void DocManagerCmdTrg::OnFileSaveAll()
{
    documentManager()->saveAll(true);
}

void DocManagerCmdTrg::OnUpdateFileSaveAll(CCmdUI* cmdUI)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    // Enabled when there is either a project or an active document, since the command saves with
    // the project included.
    cmdUI->Enable(manager->getProject() || manager->getActiveDocument() ? TRUE : FALSE);
}

void DocManagerCmdTrg::OnProjectOpen()
{
    // The empty path stands for no file chosen yet; the recent-project handler passes a real one.
    documentManager()->openProject("");
}

void DocManagerCmdTrg::OnProjectSave()
{
    documentManager()->saveProject();
}

void DocManagerCmdTrg::OnProjectClose()
{
    documentManager()->closeProject();
}

// Shared by project save, project close and both add-to-project commands, which need an open
// project. It is not bound to MID_PROJECT_OPEN, which stays available without one.
void DocManagerCmdTrg::OnUpdateProjectOpen(CCmdUI* cmdUI)
{
    cmdUI->Enable(documentManager()->getProject() ? TRUE : FALSE);
}

void DocManagerCmdTrg::OnAddToProjectNew()
{
    documentManager()->addNewToProject();
}

void DocManagerCmdTrg::OnAddToProjectFiles()
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    // Checked again here because a command can arrive without its menu item having been updated
    // first.
    if (manager->getProject())
        manager->addFilesToProject("");
}

void DocManagerCmdTrg::OnRecentFile(UINT id)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    // The offset from the range's first id is the list index: first id plus 2 asks for entry 2. An
    // empty path means there is nothing to open, and the command does nothing.
    const ztk::string path = manager->getRecentLists()->getFileMRU(id - CommandIds::MID_FIRST_FILE_MRUMESSAGE);
    if (!path.empty())
        manager->openDocument(path.c_str(), false, "");
}

void DocManagerCmdTrg::OnUpdateRecentFile(CCmdUI* cmdUI)
{
    // Depends on the list having entries, not on one particular entry.
    cmdUI->Enable(documentManager()->getRecentLists()->getFileMRUSize() > 0 ? TRUE : FALSE);
}

void DocManagerCmdTrg::OnRecentProject(UINT id)
{
    const ztk::auto_ptr<DocumentManager> manager = documentManager();
    // Same index rule as for recent files, but counted from the project range's own first id.
    const ztk::string path = manager->getRecentLists()->getProjectMRU(id - CommandIds::MID_FIRST_PROJECT_MRUMESSAGE);
    if (!path.empty())
        manager->openProject(path.c_str());
}

void DocManagerCmdTrg::OnUpdateRecentProject(CCmdUI* cmdUI)
{
    cmdUI->Enable(documentManager()->getRecentLists()->getProjectMRUSize() > 0 ? TRUE : FALSE);
}

// The two ranges end at first id plus 9, which is kRecentRange (10) ids; change that constant and
// these bounds together.
BEGIN_MESSAGE_MAP(DocManagerCmdTrg, CCmdTarget)
    ON_COMMAND(CommandIds::MID_FILE_NEW, OnFileNew)
    ON_COMMAND(CommandIds::MID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(CommandIds::MID_FILE_SAVE_ALL, OnFileSaveAll)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_FILE_SAVE_ALL, OnUpdateFileSaveAll)
    ON_COMMAND(CommandIds::MID_PROJECT_OPEN, OnProjectOpen)
    ON_COMMAND(CommandIds::MID_PROJECT_SAVE, OnProjectSave)
    ON_COMMAND(CommandIds::MID_PROJECT_CLOSE, OnProjectClose)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_PROJECT_SAVE, OnUpdateProjectOpen)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_PROJECT_CLOSE, OnUpdateProjectOpen)
    ON_COMMAND(CommandIds::MID_ADD_TO_PROJECT_NEW, OnAddToProjectNew)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_ADD_TO_PROJECT_NEW, OnUpdateProjectOpen)
    ON_COMMAND(CommandIds::MID_ADD_TO_PROJECT_FILES, OnAddToProjectFiles)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_ADD_TO_PROJECT_FILES, OnUpdateProjectOpen)
    ON_COMMAND_RANGE(CommandIds::MID_FIRST_FILE_MRUMESSAGE, CommandIds::MID_FIRST_FILE_MRUMESSAGE + 9, OnRecentFile)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_FIRST_FILE_MRUMESSAGE, OnUpdateRecentFile)
    ON_COMMAND_RANGE(CommandIds::MID_FIRST_PROJECT_MRUMESSAGE, CommandIds::MID_FIRST_PROJECT_MRUMESSAGE + 9, OnRecentProject)
    ON_UPDATE_COMMAND_UI(CommandIds::MID_FIRST_PROJECT_MRUMESSAGE, OnUpdateRecentProject)
END_MESSAGE_MAP()

} // namespace DocKeeper
