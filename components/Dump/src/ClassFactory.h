// The dump module's class factory and the interfaces it serves: component information (3),
// notifications (6), the menu handler (101) and the component command handler (0x4301A721).
// Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "FrameCommon/Commands.h"
#include "Zcm/CompMgrImp.h"
#include "ModuleState.h"

namespace Dump {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIComponentCommandHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<DumpModule> {};

// The module adds no control bars.
class ImpClassFactory::ImpINotifyRecipient : public Zfw::Mfc::FrameReadyRecipient {};

// The "&Dump" popup; its entries come from the active Dump View's frame.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<DumpModule> {};

class ImpClassFactory::ImpIComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    class DumpCommandDescriptor;

    static constexpr const char* kViewDump = "ViewDump";

    // One "ViewDump" for the project when it is connected; nothing otherwise. Never throws.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    // Opens a Dump View for this module's "ViewDump" and reports it handled, whatever the
    // opening gave; false for any other descriptor.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;
};

class ImpClassFactory::ImpIComponentCommandHandler::DumpCommandDescriptor : public FrameCommon::CommandDescriptor {
public:
    DumpCommandDescriptor();

    ztk::string getId() const override { return kViewDump; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return "Dump"; }
    HICON getIcon() const override { return m_icon; }

private:
    // A shared image: never destroyed.
    HICON m_icon;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

// Opens a further Dump View as an MDI child: the options dialog first (Cancel opens nothing).
// False when nothing opened; never throws.
bool openDumpView();

} // namespace Dump
