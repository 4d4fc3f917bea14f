/*
 * Provides the base behaviour of a project, its views and the template that creates it. The
 * actions create, load and save call a virtual hook and pass its result through settle, which on
 * success marks the project loaded and unmodified. Views enter themselves in the project's list
 * when constructed and leave it when destroyed, so a project has to outlive its views.
 */
#include "Zfw/Project.h"

#include <algorithm>

#include "Zfw/MRUAgent.h"

namespace Zfw {

ProjectView::ProjectView(Project& project) : m_project(project)
{
    m_project.m_views.push_back(this);
}

ProjectView::~ProjectView()
{
    auto& views = m_project.m_views;
    auto found = std::find(views.begin(), views.end(), this);
    if (found != views.end())
        views.erase(found);
}

bool ProjectView::close() { return false; }

Project::Project(ProjectTemplate& projectTemplate) : m_template(projectTemplate) {}

Project::~Project() = default;

bool Project::canClose() { return !getModifiedFlag(); }
void Project::clearDocumentLists() {}
void Project::setModifiedFlag(bool modified) { m_modified = modified; }
bool Project::getModifiedFlag() const { return m_modified; }
bool Project::onOpen() { return true; }
bool Project::onClose() { return true; }
bool Project::onCommand(const char*, bool) { return false; }
ztk::string Project::getProfileDesc() const { return ztk::string(); }

void Project::updateAllViews(unsigned long hint, ztk::ref_obj* object)
{
    // The loop runs over a copy because a view constructed or destroyed inside onUpdate changes
    // m_views, which would invalidate the iterators.
    for (ProjectView* view : std::vector<ProjectView*>(m_views))
        view->onUpdate(hint, object);
}

Project::ActionResult Project::settle(ActionResult result)
{
    if (result == success) {
        m_loaded = true;
        setModifiedFlag(false);
    }
    return result;
}

Project::ActionResult Project::create(const char* name, const char* folder, bool flag)
{
    return settle(onCreate(name ? name : "", folder ? folder : "", flag));
}

Project::ActionResult Project::load() { return settle(onLoad()); }

Project::ActionResult Project::save()
{
    // Without an earlier successful create or load the hook is not called, so a project that was
    // never read cannot be written over its file.
    if (m_path.empty() || !m_loaded)
        return failure;
    return settle(onSave());
}

Project::ActionResult Project::saveAs(const char* path)
{
    if (!path || !*path || !m_loaded)
        return failure;
    ztk::path previous = m_path;
    // The new path has to be in place before save, since onSave is given none. Any result other
    // than success, refused included, brings the old path back.
    m_path = path;
    ActionResult result = save();
    if (result != success)
        m_path = previous;
    return result;
}

Project::ActionResult Project::close()
{
    // The check comes before anything is touched, so a refused close leaves the document lists and
    // views as they were. By default a modified project refuses.
    if (!canClose())
        return refused;
    clearDocumentLists();
    // A copy again, as a view may be destroyed while it closes.
    for (ProjectView* view : std::vector<ProjectView*>(m_views))
        view->close();
    return success;
}

bool Project::runCommand(const char* relativeUrl, bool flag) { return onCommand(relativeUrl ? relativeUrl : "", flag); }

ProjectView* Project::getView(unsigned long index) const
{
    return index < m_views.size() ? m_views[index] : nullptr;
}

ProjectTemplate::ProjectTemplate(HINSTANCE instance, bool threaded) : m_instance(instance), m_threaded(threaded) {}

ProjectTemplate::~ProjectTemplate() = default;

bool ProjectTemplate::checkImportPath(const char*) { return false; }
bool ProjectTemplate::isRegularProject() const { return true; }
ztk::string ProjectTemplate::getModuleName() const { return ztk::string(); }
unsigned long ProjectTemplate::getNumberOfProfiles() const { return 0; }
ztk::string ProjectTemplate::getProfileName(unsigned long) const { return ztk::string(); }
ztk::string ProjectTemplate::getProfileScreenName(unsigned long) const { return ztk::string(); }
ztk::string ProjectTemplate::getProfileDesc(unsigned long) const { return ztk::string(); }
unsigned long ProjectTemplate::getNumberOfImportExtensions() const { return 0; }
ztk::string ProjectTemplate::getImportExtension(unsigned long) const { return ztk::string(); }

// Only builds the object and gives it its path; the project counts as loaded after a later create
// or load succeeds. A null instance is handed on to the caller.
ztk::auto_ptr<Project> ProjectTemplate::createProject(const char* path)
{
    ztk::auto_ptr<Project> project = createProjectInstance();
    if (project)
        project->m_path = ztk::path(path ? path : "");
    return project;
}

ztk::auto_ptr<MRUAgent> ProjectTemplate::getMRU() const { return m_mru; }

void ProjectTemplate::setMRU(const ztk::auto_ptr<MRUAgent>& mru) { m_mru = mru; }

} // namespace Zfw
