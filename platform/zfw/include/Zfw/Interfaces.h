#pragma once

#include <windows.h>

#include <vector>

#include "Zcm/Interface.h"
#include "Zcm/Version.h"
#include "Zfw/ZfwExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/string.h"

namespace ZMsg {
class Sender;
}

namespace Zfw {

class Document;
class DocumentTemplate;
class Project;
class ProjectTemplate;
class ThreadContainer;

// The program's command line as named commands with parameter lists.
class ZFW_API ICmdLine : public ztk::ref_obj {
public:
    ~ICmdLine() override;
    virtual bool isCommandSet(const ztk::string& name) const = 0;
    // Throws for a command that is not set.
    virtual std::vector<ztk::string> getCommandParams(const ztk::string& name) = 0;
    virtual void setCommand(const ztk::string& name) = 0;
    // Appends to the parameters of a command that is set; throws otherwise.
    virtual void setCommandParams(const ztk::string& name, const std::vector<ztk::string>& params) = 0;
    virtual void setDefaultCommand(const ztk::string& name) = 0;
};

// Interface 69: the application's services for the modules.
class ZFW_API IApplication : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 69;
    ~IApplication() override;
    virtual ztk::auto_ptr<ThreadContainer> getThreadContainer() = 0;
    // With a trailing backslash.
    virtual ztk::string getAppFolderPath() = 0;
    virtual ztk::string getAppUID() = 0;
    virtual ztk::auto_ptr<ztk::iprofile> getAppProfile() = 0;
    // Null when the application has no start-up file.
    virtual ztk::auto_ptr<ztk::iprofile> getAppStartupProfile() = 0;
    virtual ztk::auto_ptr<ztk::iprofile> getVersionDependentProfile() = 0;
    virtual ztk::auto_ptr<ICmdLine> getCommandLine() = 0;
    // Messages posted here are delivered on the GUI thread.
    virtual ZMsg::Sender& getMessageSender() = 0;
};

// Interface 309: the application's identity.
class ZFW_API IAppLogo : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 309;
    ~IAppLogo() override;
    virtual ztk::string getAppName() = 0;
    virtual ztk::string getCompanyName() = 0;
    virtual HICON getIcon() = 0;
    // The splash bitmap; may be null.
    virtual HBITMAP getLogo() = 0;
    virtual ztk::string getWebLink() = 0;
    virtual Zcm::Version getVersion() = 0;
};

// Interface 5: a component's document templates, by index (null past the end).
class ZFW_API IDocumentComponent : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 5;
    ~IDocumentComponent() override;
    virtual unsigned long getTemplatesNumber() = 0;
    virtual ztk::auto_ptr<DocumentTemplate> getTemplate(unsigned long index) = 0;
};

// Interface 21: a component's project templates, by index (null past the end).
class ZFW_API IProjectComponent : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 21;
    ~IProjectComponent() override;
    virtual unsigned long getTemplatesNumber() = 0;
    virtual ztk::auto_ptr<ProjectTemplate> getTemplate(unsigned long index) = 0;
};

// Interface 1397: the document manager's operations for the other modules.
class ZFW_API IDocManager : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 1397;
    ~IDocManager() override;
    virtual bool createProject(const char* path, const char* folder, const char* name) = 0;
    // An empty path asks the user for the project.
    virtual bool openProject(const char* path) = 0;
    virtual void addNewToProject() = 0;
    virtual bool addFilesToProject(const char* initialFolder) = 0;
    virtual bool addFileToProject(const char* path) = 0;
    virtual bool closeProject() = 0;
    virtual bool createDocument(const char* path, bool addToProject) = 0;
    virtual ztk::auto_ptr<Document> newDocument() = 0;
    // A null path asks the user for the files.
    virtual bool openDocument(const char* path, bool addToProject) = 0;
    virtual ztk::auto_ptr<Document> getActiveDocument() = 0;
    virtual ztk::auto_ptr<Project> getProject() = 0;
    virtual void saveAll(bool includeProject) = 0;
};

// Interface 65538: the templates of every component, and the operations over all of them.
class ZFW_API ITemplateContainer : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 65538;
    ~ITemplateContainer() override;
    virtual unsigned long getDocTemplatesNumber() = 0;
    virtual ztk::auto_ptr<DocumentTemplate> getDocTemplate(unsigned long index) = 0;
    virtual unsigned long getProjectTemplatesNumber() = 0;
    virtual ztk::auto_ptr<ProjectTemplate> getProjectTemplate(unsigned long index) = 0;
    virtual unsigned long getExtraTemplatesNumber() = 0;
    virtual ztk::auto_ptr<ztk::ref_obj> getExtraTemplate(unsigned long index) = 0;
    virtual ztk::auto_ptr<DocumentTemplate> findDocTemplate(const char* fileName) = 0;
    virtual ztk::auto_ptr<ProjectTemplate> findProjectTemplate(const char* fileName) = 0;
    virtual ztk::auto_ptr<ztk::ref_obj> findExtraTemplate(const char* fileName) = 0;
    virtual void runURL(const char* text) = 0;
    // False when something refused to close.
    virtual bool closeAllDocuments() = 0;
};

// Interface 1398: a component that takes over the shell associations of its extensions.
class ZFW_API IAssociationManager : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 1398;
    ~IAssociationManager() override;
    virtual bool handlesExtension(const ztk::string& extension) = 0;
    virtual void associate(const ztk::string& extension) = 0;
    virtual void unassociate(const ztk::string& extension) = 0;
    virtual int getState(const ztk::string& extension) = 0;
    virtual HICON getIcon(const ztk::string& extension) = 0;
    virtual ztk::string getDescription(const ztk::string& extension) = 0;
};

// Interface 0x9437AB0: a shared search state for the editors' find commands.
class ZFW_API ISearchManager : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0x9437AB0;
    struct SearchState {
        ztk::string text;
        unsigned long flags = 0;
    };
    ~ISearchManager() override;
    virtual SearchState getSearchState() = 0;
    virtual void setSearchState(const SearchState& state) = 0;
    // Order number of the search entries in the editors' menus.
    virtual unsigned long getMenuOrder() = 0;
};

} // namespace Zfw
