#pragma once

#include <windows.h>

#include <vector>

#include "Zfw/TemplateObject.h"
#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {

class Project;
class ProjectTemplate;

// A window that shows a project: joins the project's views when made, leaves when destroyed.
class ZFW_API ProjectView {
public:
    explicit ProjectView(Project& project);
    ProjectView(const ProjectView&) = delete;
    ProjectView& operator=(const ProjectView&) = delete;
    virtual ~ProjectView();

    virtual void onUpdate(unsigned long hint, ztk::ref_obj* object) = 0;
    // True when the view is gone afterwards; by default nothing closes.
    virtual bool close();

    Project& getProject() const { return m_project; }

private:
    Project& m_project;
};

// A project of a template. The component supplies the file work; the actions answer an
// ActionResult.
class ZFW_API Project : public ztk::ref_obj {
public:
    // Any value other than success and failure is a refusal.
    enum ActionResult { success = 0, failure = 1, refused = 2 };

    explicit Project(ProjectTemplate& projectTemplate);
    ~Project() override;

    // May the project close? By default when it is not modified.
    virtual bool canClose();
    virtual ActionResult onCreate(const char* name, const char* folder, bool flag) = 0;
    virtual ActionResult onLoad() = 0;
    virtual ActionResult onSave() = 0;
    virtual bool containsFile(const char* path) = 0;
    // Forgets the project's document lists before it closes; by default nothing.
    virtual void clearDocumentLists();
    virtual bool addFile(const char* path) = 0;
    virtual void setModifiedFlag(bool modified);
    virtual bool getModifiedFlag() const;
    virtual bool onOpen();
    virtual bool onClose();
    virtual bool onCommand(const char* text, bool flag);
    // Description of the project's profile; empty by default.
    virtual ztk::string getProfileDesc() const;
    virtual void updateAllViews(unsigned long hint, ztk::ref_obj* object);

    ActionResult create(const char* name, const char* folder, bool flag);
    ActionResult load();
    // failure for a project without a path or that was neither created nor loaded.
    ActionResult save();
    // On failure the project keeps its old path.
    ActionResult saveAs(const char* path);
    // refused when canClose disagrees; otherwise the document lists are cleared and every view
    // is asked to close.
    ActionResult close();
    bool runCommand(const char* relativeUrl, bool flag);

    const ztk::path& getPath() const { return m_path; }
    ProjectTemplate& getTemplate() const { return m_template; }
    bool isLoaded() const { return m_loaded; }
    unsigned long getViewsNumber() const { return static_cast<unsigned long>(m_views.size()); }
    ProjectView* getView(unsigned long index) const;

private:
    friend class ProjectView;
    friend class ProjectTemplate;
    ActionResult settle(ActionResult result);

    ProjectTemplate& m_template;
    ztk::path m_path;
    bool m_modified = false;
    bool m_loaded = false;
    std::vector<ProjectView*> m_views;
};

// A project kind: its document string, icon and accelerators (set by the window layer from the
// module's resources), its recent lists and its import rules.
class ZFW_API ProjectTemplate : public Template {
public:
    ProjectTemplate(HINSTANCE instance, bool threaded);
    ~ProjectTemplate() override;

    // True when the path may be imported; by default none.
    virtual bool checkImportPath(const char* path);
    virtual bool isRegularProject() const;
    virtual ztk::string getModuleName() const;
    virtual unsigned long getNumberOfProfiles() const;
    virtual ztk::string getProfileName(unsigned long index) const;
    virtual ztk::string getProfileScreenName(unsigned long index) const;
    virtual ztk::string getProfileDesc(unsigned long index) const;
    virtual unsigned long getNumberOfImportExtensions() const;
    virtual ztk::string getImportExtension(unsigned long index) const;

    // A new project for the path (not yet created or loaded).
    ztk::auto_ptr<Project> createProject(const char* path);

    HINSTANCE getInstance() const { return m_instance; }
    bool isThreaded() const { return m_threaded; }
    ztk::auto_ptr<MRUAgent> getMRU() const;
    void setMRU(const ztk::auto_ptr<MRUAgent>& mru);

protected:
    // The component's project class.
    virtual ztk::auto_ptr<Project> createProjectInstance() = 0;

private:
    HINSTANCE m_instance;
    bool m_threaded;
    ztk::auto_ptr<MRUAgent> m_mru;
};

} // namespace Zfw
