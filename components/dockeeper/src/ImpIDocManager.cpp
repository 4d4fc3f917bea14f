/*
 * Forwards each interface call to the document manager held by the module state and returns its
 * result unchanged. No state is kept here, so prompts, errors and recent-list updates all come
 * from the manager. The pointer is used without a test, so calls belong between
 * ImpIComponentInfo's initialize and shutdown.
 */
#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "ModuleState.h"

namespace DocKeeper {

bool ImpIDocManager::createProject(const char* path, const char* folder, const char* name)
{
    return documentManager()->createProject(path, folder, name);
}

bool ImpIDocManager::openProject(const char* path)
{
    return documentManager()->openProject(path);
}

void ImpIDocManager::addNewToProject()
{
    documentManager()->addNewToProject();
}

bool ImpIDocManager::addFilesToProject(const char* initialFolder)
{
    return documentManager()->addFilesToProject(initialFolder);
}

bool ImpIDocManager::addFileToProject(const char* path)
{
    return documentManager()->addFileToProject(path);
}

bool ImpIDocManager::closeProject()
{
    return documentManager()->closeProject();
}

bool ImpIDocManager::createDocument(const char* path, bool addToProject)
{
    return documentManager()->createDocument(path, addToProject);
}

ztk::auto_ptr<Zfw::Document> ImpIDocManager::newDocument()
{
    return documentManager()->newDocument();
}

bool ImpIDocManager::openDocument(const char* path, bool addToProject)
{
    // A null path leads to the manager's file dialog; this interface has no parameter for a
    // starting folder.
    return documentManager()->openDocument(path, addToProject, "");
}

ztk::auto_ptr<Zfw::Document> ImpIDocManager::getActiveDocument()
{
    return documentManager()->getActiveDocument();
}

ztk::auto_ptr<Zfw::Project> ImpIDocManager::getProject()
{
    return documentManager()->getProject();
}

void ImpIDocManager::saveAll(bool includeProject)
{
    documentManager()->saveAll(includeProject);
}

} // namespace DocKeeper
