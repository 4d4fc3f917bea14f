// The console module's class factory and the interfaces it serves: component information (3),
// notifications (6), the menu handler (101) and the component command handler (0x4301A721).
// Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "ModuleState.h"
#include "Zcm/CompMgrImp.h"
#include "kcl/GIT_Ptr.h"

namespace Console {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIComponentCommandHandler;

    // Installs the console windows' hooks.
    ImpClassFactory();

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<ConsoleModule> {};

// The console adds no control bars.
class ImpClassFactory::ImpINotifyRecipient : public Zfw::Mfc::FrameReadyRecipient {};

// The "&Console" popup, the "Clear Log" picture and the "Console" toolbar (the same object on
// every call); the entries of "&Console" come from the active console frame.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<ConsoleModule> {
public:
    // Takes File Save and Save As, disabled, while a console is the active worksheet. Without a
    // component manager it throws ztk::memory_exception "auto_ptr::operator->", without an MDI
    // shell "auto_ptr::operator*".
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class ImpClassFactory::ImpIComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    class TerminalCommandDescriptor;

    static constexpr const char* kViewConsole = "ViewConsole";

    // One "ViewConsole" for a component with a connected console command; nothing otherwise
    // (a target that is no component, a failing search). Never throws.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    // Opens the component's console for this module's "ViewConsole" (exact name); false for any
    // other descriptor. A component the interface table cannot give raises _com_error.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;
};

class ImpClassFactory::ImpIComponentCommandHandler::TerminalCommandDescriptor : public FrameCommon::CommandDescriptor {
public:
    TerminalCommandDescriptor(const ztk::string& name, const ztk::string& caption, IUnknown* target, HICON icon);

    ztk::string getId() const override { return m_name; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return m_caption; }
    HICON getIcon() const override { return m_icon; }

    const kcl::GIT_Ptr<IUnknown>& getTarget() const { return m_target; }

private:
    ztk::string m_name;
    ztk::string m_caption;
    kcl::GIT_Ptr<IUnknown> m_target;
    // A shared image: never destroyed.
    HICON m_icon;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace Console
