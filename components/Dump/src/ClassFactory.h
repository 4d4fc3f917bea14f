// The dump module's class factory and the interfaces it serves: component information (3),
// notifications (6), the menu handler (101) and the component command handler (0x4301A721).
// Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "FrameCommon/Commands.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"

namespace Dump {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIComponentCommandHandler;

    // Builds the module's "&Dump" popup the first time.
    ImpClassFactory();
    ~ImpClassFactory() override;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    // The name and description from the module's strings 1 and 2.
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0xE6590F68; }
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
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    // The entries of "&Dump" come from the active Dump View's frame.
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
};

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
