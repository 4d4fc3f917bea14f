/*
 * Runs the loading and saving of a register document as tasks on one worker while the calling
 * thread waits. onLoad and onSave gather what the task needs from the project, pass it to
 * runOnWorker and then ask the task whether it succeeded. Success leads on to the shell's list of
 * recent documents.
 */
#include "RegisterSheet.h"

#include "DocumentLoad.h"
#include "DocumentTasks.h"
#include "ModuleState.h"
#include "ProjectChips.h"

namespace RegisterDocument {

RegisterSheet::RegisterSheet(Zfw::DocumentTemplate& owner, const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile)
    : Zfw::Mfc::Document(owner, profile), m_worker(1, COINIT_MULTITHREADED)
{
}

RegisterSheet::~RegisterSheet()
{
    // Stops the worker while the members are still alive, because its tasks are given this
    // document.
    m_worker.stop();
}

void RegisterSheet::runOnWorker(const ztk::auto_ptr<kcl::Task>& task)
{
    // A task that was not queued is not waited for; the callers go by succeeded() in either case.
    if (m_worker.addTask(task))
        task->wait();
}

bool RegisterSheet::addToRecentDocuments(bool moveToFront)
{
    shellProject()->addRecentDocument(ztk::string(getPath().c_str()), moveToFront);
    return true;
}

bool RegisterSheet::onLoad(bool)
{
    return loadFrom(coreProject(), windowLoadDialogs());
}

bool RegisterSheet::loadFrom(const IKV_ProjectPtr& project, LoadDialogs& dialogs)
{
    // The worker runs in another apartment, so the project goes through the global interface table
    // instead of as a plain pointer.
    const ztk::auto_ptr<LoadTask> task(new LoadTask(*this, kcl::GIT_Ptr<IKV_Project>(project.GetInterfacePtr()), dialogs));
    runOnWorker(ztk::auto_ptr<kcl::Task>(task.get()));
    // A document without a path loads successfully but adds no recent entry.
    return task->succeeded() && (getPath().empty() || addToRecentDocuments(true));
}

bool RegisterSheet::onSave()
{
    // Counted here, on the calling thread, so the task receives a plain number and no project
    // pointer.
    const unsigned projectChips = static_cast<unsigned>(listProjectChips(coreProject()).size());
    const ztk::auto_ptr<SaveTask> task(new SaveTask(*this, projectChips));
    runOnWorker(ztk::auto_ptr<kcl::Task>(task.get()));
    return task->succeeded() && addToRecentDocuments(false);
}

bool RegisterSheet::onOpen()
{
    return Zfw::Mfc::Document::onOpen() && countFrames() > 0;
}

} // namespace RegisterDocument
