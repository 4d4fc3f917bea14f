// The listing module's class factory and the interfaces it serves: component information (3),
// the menu handler (101), the component command handler (0x4301A721) and the shell's events
// (0xAC05BA77). Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/Event.h"
#include "ModuleState.h"
#include "kcl/GIT_Ptr.h"

namespace RegisterTable {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpIMenuHandler;
    class IComponentCommandHandler;
    class ImpIEventHandler;

    // Marks the module's factory alive for the listing controls' event registry.
    ImpClassFactory();
    ~ImpClassFactory() override;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<RegisterTableModule> {};

// The "Registers" popup, the eight command pictures and the "Registers" toolbar (the same object
// on every call); the register entries come from the active listing's frame.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<RegisterTableModule> {
public:
    // Takes File Save and Save As, disabled, while a listing is the active worksheet. Without a
    // component manager it throws ztk::memory_exception "auto_ptr::operator->".
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class ImpClassFactory::IComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    class DatabaseRegistersCommandDescriptor;

    static constexpr const char* kViewDatabaseRegisters = "ViewDatabaseRegisters";

    // One "ViewDatabaseRegisters" for a component whose chip has a "Registers" collection;
    // nothing otherwise. Never throws.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    // Opens the component's listing for this module's descriptor; false for any other.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;
};

class ImpClassFactory::IComponentCommandHandler::DatabaseRegistersCommandDescriptor
    : public FrameCommon::CommandDescriptor {
public:
    // Keeps the component itself: the task panel lists and runs commands on the GUI thread, and a
    // proxy taken from the Global Interface Table cannot be registered there again under Wine.
    DatabaseRegistersCommandDescriptor(const ztk::string& name, const ztk::string& caption,
                                       const IKV_ElectronicComponentPtr& target, HICON icon);

    ztk::string getId() const override { return m_name; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return m_caption; }
    HICON getIcon() const override { return m_icon; }

    const IKV_ElectronicComponentPtr& getTarget() const { return m_target; }

private:
    ztk::string m_name;
    ztk::string m_caption;
    IKV_ElectronicComponentPtr m_target;
    // A shared image: never destroyed.
    HICON m_icon;
};

class ImpClassFactory::ImpIEventHandler : public FrameCommon::IEventHandler {
public:
    // Passes the event to every live listing control.
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace RegisterTable
