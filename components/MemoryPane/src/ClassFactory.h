// The memory viewer module's class factory and the interfaces it serves: component information
// (3), notifications (6), the menu handler (101) and the component command handler
// (0x4301A721). Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"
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

class ImpClassFactory::ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    // The name and description from the module's strings 1 and 2.
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0xEDCEB36E; }
    // The module stores none.
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return true; }
    bool shutdown() override { return true; }
    bool queryClose() override { return true; }

private:
    ztk::string m_name;
    ztk::string m_description;
};

class ImpClassFactory::ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    // The main frame's notice that it has made its control bars; the module adds none.
    static constexpr unsigned long kFrameReady = 0x00210045;

    bool notify(unsigned long code, const char* argument) override;
};

class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override;
    // Null past the end of the popup list.
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    // The entries of "&Memory" come from the active memory worksheet.
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    // Takes File Save and Save As, disabled, while a memory worksheet is the active worksheet;
    // routes everything else to the module's command target. Without a component manager or an
    // MDI shell it throws ztk::memory_exception.
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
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
