// The help module's class factory and the interfaces it serves: component information (3),
// notifications (6), the menu handler (101), IKavrelHelp (0xA11A80E3) and the shell's events
// (0xAC05BA77). Every request makes a new interface object; any other id gives none.
#pragma once

#include <afxwin.h>

#include "FrameCommon/Event.h"
#include "FrameCommon/KavrelHelp.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Mfc/Interfaces.h"

namespace RegisterHint {

class ImpClassFactory : public Zcm::ClassFactory {
public:
    class ImpIComponentInfo;
    class ImpINotifyRecipient;
    class ImpIMenuHandler;
    class ImpIKavrelHelp;
    class ImpIEventHandler;

    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

class ImpClassFactory::ImpIComponentInfo : public Zcm::IComponentInfo {
public:
    // The name and description from the module's strings 1 and 2.
    ImpIComponentInfo();

    const char* getName() override { return m_name.c_str(); }
    const char* getDescription() override { return m_description.c_str(); }
    Zcm::Version getVersion() override { return Zcm::Version(7, 4, 0, 0); }
    unsigned long getId() override { return 0x9069A404; }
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
    // Creates the help bar on the shell's notice that the main frame is ready for bars (true);
    // false for every other code. Without a bar manager: ztk::memory_exception.
    bool notify(unsigned long code, const char* argument) override;
};

class ImpClassFactory::ImpIMenuHandler : public Zfw::Mfc::IMenuHandler {
public:
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    // "Help Bar" (order 55) into exactly "&View".
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    // The module's command target: the help bar toggle and its check mark.
    bool onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet&) override {}
    void getToolBarList(Zfw::Mfc::ToolBarList&) override {}
};

class ImpClassFactory::ImpIKavrelHelp : public FrameCommon::IKavrelHelp {
public:
    void showHelp(kcl::GIT_Ptr<IUnknown> object) override;
    void showHelpBar(bool show) override;
    bool isHelpBarVisible() override;
};

class ImpClassFactory::ImpIEventHandler : public FrameCommon::IEventHandler {
public:
    // The application-started event (2) shows the default page; never throws.
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;
};

// What CreateComponentInstance does: keeps the manager and returns a new factory.
ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager);

// Creates and registers the help bar with the bar manager, visible.
void createHelpBar();

} // namespace RegisterHint
