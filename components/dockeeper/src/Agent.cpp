/*
 * Chooses by run-time type how an action on a document or project is carried out. A pointer cast
 * to the MFC class either succeeds, and the threaded agent takes the call, or gives null, and the
 * object's own method runs. Nothing is kept between calls, and the result of the chosen route is
 * returned unchanged.
 */
#include "Agent.h"

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/Project.h"
#include "Zfw/Mfc/ThreadDocProjectAgent.h"

namespace DocKeeper::Agent {

using Zfw::Mfc::ThreadDocProjectAgent;

bool loadDocument(Zfw::Document& document, bool silent)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Document*>(&document))
        return silent ? ThreadDocProjectAgent::loadDocumentSilent(*bound) : ThreadDocProjectAgent::loadDocument(*bound);
    // A loaded core document answers true without load being called, so its content is not read
    // again.
    return document.isLoaded() || document.load(silent);
}

bool createDocument(Zfw::Document& document, bool writeFile)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Document*>(&document))
        return ThreadDocProjectAgent::createDocument(*bound, writeFile);
    // Unlike loading, creating has no check for a loaded document here; the call goes straight to
    // the object.
    return document.create(writeFile);
}

bool openDocument(Zfw::Document& document)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Document*>(&document))
        return ThreadDocProjectAgent::openDocument(*bound);
    return document.open();
}

Zfw::Project::ActionResult createProject(Zfw::Project& project, const ztk::string& name, const ztk::path& folder,
                                         bool flag)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(&project))
        return ThreadDocProjectAgent::createProject(*bound, name, folder, flag);
    // The core project takes C strings, which stay valid here because name and folder outlive the
    // call.
    return project.create(name.c_str(), folder.c_str(), flag);
}

Zfw::Project::ActionResult loadProject(Zfw::Project& project)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(&project))
        return ThreadDocProjectAgent::loadProject(*bound);
    return project.load();
}

Zfw::Project::ActionResult saveProject(Zfw::Project& project)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(&project))
        return ThreadDocProjectAgent::saveProject(*bound);
    return project.save();
}

Zfw::Project::ActionResult closeProject(Zfw::Project& project)
{
    if (auto* bound = dynamic_cast<Zfw::Mfc::Project*>(&project))
        return ThreadDocProjectAgent::closeProject(*bound);
    return project.close();
}

} // namespace DocKeeper::Agent
