// The register document module's class factory and the interfaces it serves: component
// information (3), the document component (5), the menu handler (101), the component command
// handler (0x4301A721) and the event handler (0xAC05BA77). Every request makes a new interface
// object; any other id gives none. The factory keeps the registry of the live register controls'
// event handlers, ordered by identity, each once.
#pragma once

#include <afxwin.h>

#include <set>

#include "FrameCommon/Commands.h"
#include "FrameCommon/Event.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"

namespace RegisterDocument {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpIDocumentComponent;
    class ImpIMenuHandler;
    class ImpIComponentCommandHandler;
    class ImpIEventHandler;

    using Handlers = std::set<ztk::auto_ptr<FrameCommon::IEventHandler>>;

    ImpClassFactory() = default;
    ~ImpClassFactory() override;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

    void registerHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler) { m_handlers.insert(handler); }
    void unregisterHandler(const ztk::auto_ptr<FrameCommon::IEventHandler>& handler) { m_handlers.erase(handler); }
    const Handlers& handlers() const { return m_handlers; }
    // Takes over the handlers of the factory this one replaces.
    void adoptHandlers(const ImpClassFactory& previous) { m_handlers.insert(previous.m_handlers.begin(), previous.m_handlers.end()); }

private:
    Handlers m_handlers;
};

class ImpClassFactory::ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    // The name and description from the module's strings 1 and 2.
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0xB895419F; }
    // The module stores none.
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string m_name;
    ztk::string m_description;
};

class ImpClassFactory::ImpIDocumentComponent : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override { return 1; }
    // A new register document template for any index.
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override;
};

class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    // "&File" (exactly) gets a separator (9000) and "Import Document..." (9001).
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
};

class ImpClassFactory::ImpIComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    // The module offers no commands: the list is emptied.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor>) override { return false; }
};

class ImpClassFactory::ImpIEventHandler : public FrameCommon::IEventHandler {
public:
    explicit ImpIEventHandler(ImpClassFactory& factory) : m_factory(factory) {}

    // Passes the event to every registered handler once, in registry order.
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;

private:
    ImpClassFactory& m_factory;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory, which takes
// over the registered handlers of the one it replaces (live controls keep their events).
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace RegisterDocument
