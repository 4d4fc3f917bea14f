#pragma once

// The document manager component's class factory and its interfaces: component information
// (3), notifications (6), the menu handler (101), the options page (581), the document manager
// (1397), the template container (65538) and the message pretranslator (0x083F0245). Every
// request makes a new, stateless interface object over the module-wide manager; any other id
// gives none.
#include <afxwin.h>

#include "../res/DocKeeperResources.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/ModuleFrame.h"

namespace DocKeeper {

class DocManClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentConf;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

// The component's options page: the file associations over a manager of their own.
class DocManClassFactory::ImpIComponentConf : public Zfw::Mfc::IComponentConf {
public:
    unsigned long getPagesNumber() override { return 1; }
    CPropertyPage* createPage(unsigned long) override;
};

// The module's description: its identity, and the popups and command pictures of the document
// manager while it lives (none before the component's initialise and after its shut down).
struct DocKeeperModule {
    static constexpr unsigned long kComponentId = 0xABCD0011;
    static constexpr Zfw::Mfc::ComponentIdentity identity = {
        kComponentId, {4, 3, 9, 0}, IDS_DOCKEEPER_NAME, IDS_DOCKEEPER_DESCRIPTION};
    static const Zfw::Mfc::MenuItemList& currentPopups();
    static const std::vector<ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap>>& currentBitmaps();
};

// The name and description from the module's strings.
class ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<DocKeeperModule> {
public:
    static constexpr unsigned long kComponentId = DocKeeperModule::kComponentId;

    // Creates the manager over the application's message sender and loads the recent lists.
    bool initialize() override;
    // Stops the watch, saves the recent lists, releases the manager.
    bool shutdown() override;
};

class ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    static constexpr unsigned long NOTIFY_OPEN_PROJECT = 0x6AD51E14;
    static constexpr unsigned long NOTIFY_OPEN_DOCUMENT = 0xCBFFFC41;
    static constexpr unsigned long NOTIFY_CREATE_CONTROL_BARS = 0x00210045;
    static constexpr unsigned long NOTIFY_MAIN_FRAME_CREATED = 0xC1D2E327;
    static constexpr unsigned long NOTIFY_MAIN_FRAME_SHOWN = 0x7B264957;
    static constexpr unsigned long NOTIFY_TITLE_REBUILD = 0xB9624654;
    static constexpr unsigned long NOTIFY_WORKSHEET_DEACTIVATED = 0xCAA1BC41;
    static constexpr unsigned long NOTIFY_WORKSHEET_ACTIVATED = 0xCB21AA45;
    static constexpr unsigned long NOTIFY_RUN_URL = 0xCB274C44;

    // The open notifications raise Zfw::Exception (openFailed) with the text when no template
    // takes it or the open fails.
    bool notify(unsigned long code, const char* argument) override;
};

class ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<DocKeeperModule> {
public:
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items) override;
    // "Standard", then every template's default toolbars.
    void getToolBarList(Zfw::Mfc::ToolBarList& toolBars) override;
};

class ImpIDocManager : public Zfw::IDocManager {
public:
    bool createProject(const char* path, const char* folder, const char* name) override;
    bool openProject(const char* path) override;
    void addNewToProject() override;
    bool addFilesToProject(const char* initialFolder) override;
    bool addFileToProject(const char* path) override;
    bool closeProject() override;
    bool createDocument(const char* path, bool addToProject) override;
    ztk::auto_ptr<Zfw::Document> newDocument() override;
    bool openDocument(const char* path, bool addToProject) override;
    ztk::auto_ptr<Zfw::Document> getActiveDocument() override;
    ztk::auto_ptr<Zfw::Project> getProject() override;
    void saveAll(bool includeProject) override;
};

class ImpITemplateContainer : public Zfw::ITemplateContainer {
public:
    unsigned long getDocTemplatesNumber() override;
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long index) override;
    unsigned long getProjectTemplatesNumber() override;
    ztk::auto_ptr<Zfw::ProjectTemplate> getProjectTemplate(unsigned long index) override;
    unsigned long getExtraTemplatesNumber() override { return 0; }
    ztk::auto_ptr<ztk::ref_obj> getExtraTemplate(unsigned long) override { return {}; }
    // Fall-back templates (type 1) excluded.
    ztk::auto_ptr<Zfw::DocumentTemplate> findDocTemplate(const char* fileName) override;
    ztk::auto_ptr<Zfw::ProjectTemplate> findProjectTemplate(const char* fileName) override;
    ztk::auto_ptr<ztk::ref_obj> findExtraTemplate(const char*) override { return {}; }
    void runURL(const char* text) override;
    bool closeAllDocuments() override;
};

class ImpIMessagePretranslator : public Zfw::Mfc::IMessagePretranslator {
public:
    // The File accelerators, then the open project's.
    bool pretranslate(MSG* message) override;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace DocKeeper
