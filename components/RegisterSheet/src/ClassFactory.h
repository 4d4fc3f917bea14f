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
#include "ModuleState.h"
#include "Zfw/Interfaces.h"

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

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<RegisterSheetModule> {};

class ImpClassFactory::ImpIDocumentComponent : public Zfw::IDocumentComponent {
public:
    unsigned long getTemplatesNumber() override { return 1; }
    // A new register document template for any index.
    ztk::auto_ptr<Zfw::DocumentTemplate> getTemplate(unsigned long index) override;
};

// The module's command target takes the import command.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<RegisterSheetModule> {
public:
    // "&File" (exactly) gets a separator (9000) and "Import Document..." (9001).
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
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
