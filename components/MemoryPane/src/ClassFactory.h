// The memory viewer module's class factory and the interfaces it serves: component information
// (3), notifications (6), the menu handler (101) and the component command handler
// (0x4301A721). Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "ModuleState.h"
#include "Zcm/CompMgrImp.h"
#include "kcl/GIT_Ptr.h"

namespace MemoryPane {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIComponentCommandHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zfw::Mfc::ComponentInfo<MemoryPaneModule> {};

// The module adds no control bars.
class ImpClassFactory::ImpINotifyRecipient : public Zfw::Mfc::FrameReadyRecipient {};

// The "&Memory" popup; its entries come from the active memory worksheet.
class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::ModuleMenuHandler<MemoryPaneModule> {
public:
    // Takes File Save and Save As, disabled, while a memory worksheet is the active worksheet.
    // Without a component manager or an MDI shell it throws ztk::memory_exception.
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class ImpClassFactory::ImpIComponentCommandHandler : public FrameCommon::IComponentCommandHandler {
public:
    // One command per connected memory accessor of the target's component, in the order the
    // component gives them; none for other targets. Failures end the list silently.
    void listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                      FrameCommon::CommandDescriptors& commands) override;
    // Opens or activates the accessor's worksheet for this module's descriptors (true also
    // when that fails); false for any other descriptor.
    bool executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor) override;
};

// One task-panel command: a memory accessor under its display name.
class MemoryPaneCommandDescriptor : public FrameCommon::CommandDescriptor {
public:
    MemoryPaneCommandDescriptor(const ztk::string& name, const ztk::string& caption, IUnknown* accessor, HICON icon);

    ztk::string getId() const override { return m_name; }
    int getKind() const override { return KindView; }
    ztk::string getText() const override { return m_caption; }
    HICON getIcon() const override { return m_icon; }

    const kcl::GIT_Ptr<IUnknown>& getAccessor() const { return m_accessor; }

private:
    ztk::string m_name;
    ztk::string m_caption;
    kcl::GIT_Ptr<IUnknown> m_accessor;
    // A shared image: never destroyed.
    HICON m_icon;
};

// What CreateComponentInstance does: keeps the manager, builds the "&Memory" popup once and
// returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

} // namespace MemoryPane
