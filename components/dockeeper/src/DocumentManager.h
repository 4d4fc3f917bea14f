#pragma once

#include <afxwin.h>

#include <vector>

#include "UserInterface.h"
#include "ZMsg/Message.h"
#include "ZMsg/Recipient.h"
#include "ZMsg/Sender.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/FilesWatchThread.h"
#include "Zfw/MRUAgent.h"
#include "Zfw/Mfc/MenuItem.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Project.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace Mdx {
class IMdiShell;
}

namespace DocKeeper {


// The document manager: the document and project templates of every component, the current
// project and the active document, the shared recent lists, the file watch and its reload
// prompt, the File accelerators, and the open, create, save and close operations. GUI thread
// only; it lives from the component's initialise to its shut down.
class DocumentManager : public ztk::ref_obj, public ZMsg::Recipient {
public:
    // Drops a watch notice while another one for the same document waits in the queue.
    class FilesWatchMsgFilter : public ZMsg::IFilter {
    public:
        FilesWatchMsgFilter(const ZMsg::UID& idA, const ZMsg::UID& idB) : idA(idA), idB(idB) {}
        bool filter(ZMsg::Sender& sender, const ztk::auto_ptr<ZMsg::Message>& message,
                    ZMsg::ResultRecipient* resultRecipient) override;

    private:
        bool isWatchNotice(const ZMsg::Message& message) const;
        ZMsg::UID idA;
        ZMsg::UID idB;
    };

    // Opens every new document worksheet as an MDI child of the main window.
    class MDIInitializer : public Zfw::Mfc::Worksheet::Initializer {
    public:
        explicit MDIInitializer(const ztk::auto_ptr<Mdx::IMdiShell>& shell);
        ~MDIInitializer() override;
        bool initialize(Zfw::Mfc::Worksheet* worksheet) override;

    private:
        ztk::auto_ptr<Mdx::IMdiShell> shell;
    };

    typedef Zfw::Mfc::MenuItemList Popups;
    typedef std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>> Bitmaps;

    // Gathers the templates from the component manager's components and starts the file watch.
    explicit DocumentManager(ZMsg::Sender& sender);
    ~DocumentManager() override;

    virtual unsigned long getDocTemplatesNumber() const;
    virtual ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) const;
    virtual unsigned long getProjectTemplatesNumber() const;
    virtual ztk::auto_ptr<Zfw::ProjectTemplate> getProjectTemplate(unsigned long index) const;

    bool hasDocTemplates() const { return !docTemplates.empty(); }
    bool hasProjectTemplates() const { return !projectTemplates.empty(); }
    // allTypes false skips the fall-back templates (type 1).
    ztk::auto_ptr<Zfw::DocumentTemplate> findDocTemplate(const char* fileName, bool allTypes) const;
    ztk::auto_ptr<Zfw::ProjectTemplate> findProjectTemplate(const char* fileName) const;

    ztk::auto_ptr<Zfw::Document> getActiveDocument() const { return activeDocument; }
    ztk::auto_ptr<Zfw::Project> getProject() const { return currentProject; }
    ztk::auto_ptr<Zfw::MRUAgent> getRecentLists() const { return recentLists; }
    const Popups& getPopups() const { return popups; }
    const Bitmaps& getBitmaps() const { return bitmaps; }
    HACCEL getAccelTable() const { return accelTable; }

    // The recent lists from and to the application's profile.
    void loadRecentLists();
    void saveRecentLists();
    // Ends the file watch and waits for it; later calls do nothing.
    void stopWatching();
    void onWorksheetActivated();
    void onWorksheetDeactivated();
    void installMDIInitializer();
    void addProjectTitlePart();
    void rebuildTitle();

    // Delivery of the watch notices.
    bool receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient* resultRecipient) override;

    // Documents and projects.
    bool saveProject();
    bool closeProject();
    bool createProject(const char* path, const char* folder, const char* name);
    bool openProjectFile(const char* path);
    bool openProject(const char* path);
    bool createDocument(const char* path, bool addToProject);
    bool openDocumentWith(const char* path, bool addToProject, const ztk::auto_ptr<Zfw::DocumentTemplate>& docTemplate,
                          bool silent);
    bool openDocument(const char* fileName, bool addToProject, const char* initialFolder);
    bool openDocumentDialog(bool addToProject, const char* initialFolder);
    bool addFilesDialog(const char* initialFolder);
    bool addFilesToProject(const char* initialFolder);
    bool addFileToProject(const char* path);
    void saveAll(bool includeProject);
    bool closeAllDocuments();
    ztk::auto_ptr<Zfw::Document> newDocument();
    void addNewToProject();
    void runURL(const char* text);

    // The open dialog's filters and open-as choices, and the project dialog's filters.
    void addOpenFilters(FileDialog& dialog) const;
    void addProjectFilters(FileDialog& dialog) const;

private:
    void gatherTemplates();
    void buildAccelerators();
    void buildMenuContributions();
    void showReloadPrompt(const ztk::auto_ptr<Zfw::Document>& document);
    ztk::auto_ptr<FileDialog> showOpenDialog(const char* initialFolder) const;
    // Drops the project that did not open: the title, and a closed project for a failure.
    bool dropProject();
    void refreshAppWindow(bool statusBar);
    bool openSelectedPath(FileDialog& dialog, const ztk::path& path, bool& addToProject);

    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> docTemplates;
    std::vector<ztk::auto_ptr<Zfw::ProjectTemplate>> projectTemplates;
    ztk::auto_ptr<Zfw::Document> activeDocument;
    ztk::auto_ptr<Zfw::Project> currentProject;
    Popups popups;
    Bitmaps bitmaps;
    ztk::auto_ptr<Zfw::MRUAgent> recentLists;
    HACCEL accelTable = nullptr;
    ztk::auto_ptr<Zfw::FilesWatchThread> watchThread;
    ZMsg::UID watchIdA;
    ZMsg::UID watchIdB;
    ztk::auto_ptr<FilesWatchMsgFilter> watchFilter;
};

} // namespace DocKeeper
